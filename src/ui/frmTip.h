#pragma once

#include "SkinnedWindow.h"

#include <QStringList>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

// The tip of the day: a random tip of the language library, a button for another one and
// a check box that switches Optionen\Tipps, the setting that shows the window at start-up.
// Opens centred on the screen, without restoring or saving a position and without zoom.
class frmTip : public SkinnedWindow {
    Q_OBJECT
public:
    explicit frmTip(QWidget *owner = nullptr);

    // Fills the tips from the language library (texts 65410, 65411, ... up to the first
    // empty one) and shows a random one. Always true.
    bool InitTips();
    // Puts the current tip into lblTipText; nothing when there are no tips.
    void DisplayCurrentTip();

    const QStringList &tips() const { return m_tips; }
    // 1-based; 0 while there are no tips.
    int currentTip() const { return m_current; }

    // The random numbers in [0, 1) the tips are picked with; seeded from the clock unless
    // a test sets its own.
    static void setRandomSource(std::function<double()> source);

    QLabel *Label1;
    QLabel *lblTipText;
    QCheckBox *chkLoadTipsAtStartup;
    QPushButton *cmdOK;
    QPushButton *cmdNextTip;

protected:
    void onLoad() override;

private:
    void pickTip();

    QStringList m_tips;
    int m_current = 0;
};
