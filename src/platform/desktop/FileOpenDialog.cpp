/*
 * Shows Qt's file dialog, owned by the active window if there is one, with a filter text such as
 * "Images (*.png *.jpg)".
 */
#include "FileOpenDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QWidget>

QString FileOpenDialog::getOpenFileName(const QString &title, const QString &filterName,
                                        const QString &patterns)
{
    QWidget *owner = QApplication::activeWindow();
    return QFileDialog::getOpenFileName(owner, title, QString(),
                                        filterName + " (" + patterns + ")");
}
