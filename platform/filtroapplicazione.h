#pragma once
// An event filter of the whole application, installed once: owned by the application
// object, and installing it again does nothing.

#include <QCoreApplication>

namespace platform {

template <class Filtro>
void installaSullApplicazione()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->findChild<Filtro*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new Filtro(app));
}

} // namespace platform
