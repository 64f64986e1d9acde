#pragma once
// The pictures of the vehicle classes that the final summaries show beside the car table
// (AUTOALTO.BMP four-wheeled car, APEALTO.BMP three-wheeler, MOTOALTO.BMP motorcycle,
// QUADALTO.BMP quadricycle): plain top views, front up, drawn here on the summary panel's
// background, 276 x 440 pixels as the panel's picture place.
//
// The program folder's data folder holds them as files, so that a centre may put its own
// pictures in their place: at every start the program writes the ones the folder lacks
// (whatever the case of a name), and never touches one that is there.

#include <QImage>
#include <QString>
#include <QStringList>

// The file names of the pictures, in the order above.
QStringList nomiImmaginiClasse();

// The picture of that file name (case ignored); a null image for any other name.
QImage disegnaImmagineClasse(const QString& nome);

// Writes into `cartellaDati` each picture it has no file of, whole or not at all. False,
// with the first failure in `errore`, when one could not be written.
bool installaImmaginiClasse(const QString& cartellaDati, QString* errore = nullptr);
