#pragma once

#include <QWidget>

class QLabel;

// The topmost wait panel shown while a longer operation works: the picture TORIS, a bold
// title line and a wrapped status text, with a black shadow to the lower right. There is at
// most one; it opens centred on the primary monitor and never saves its position.
//
//     frmBusy *busy = frmBusy::Show();
//     busy->Label1->setText(title);
//     busy->Label2->setText(step);
//     busy->refresh();
//     ...
//     frmBusy::Unload();
class frmBusy : public QWidget {
    Q_OBJECT
public:
    // The open panel, or a new one (shaped, centred, topmost and shown).
    static frmBusy *Show();
    // The open panel, nullptr when none is open.
    static frmBusy *current();
    // Closes and destroys the open panel.
    static void Unload();

    // Repaints the panel now and processes pending window messages, so that new texts
    // appear while the work goes on.
    void refresh();

    QLabel *Label1; // the title line
    QLabel *Label2; // the status text
    QLabel *Image1;

    // The panel and its shadow in window pixels; the window is their union.
    static QRect panelRect() { return {1, 1, 316, 97}; }
    static QRect shadowRect() { return {10, 11, 316, 96}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    frmBusy();
};
