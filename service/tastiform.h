#pragma once
// The keys of the service forms beyond those of their key tables.

class QWidget;

// Enter presses no button of `form`: a dialog would press its default button, or the
// button that has the focus, while the service forms act on the keys of their tables only
// (Enter on the live plate view would zero the plates and connect again; on the
// calibration form it would reset a channel's calibration).
void senzaInvio(QWidget& form);
