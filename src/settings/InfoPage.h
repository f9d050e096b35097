#pragma once

#include "OptionPage.h"

#include <array>

class QLabel;
class QPushButton;
class QTextEdit;

// Page 7 of the settings dialog, information: the program logo and two buttons that show
// the program's text in bold or its credits, one a line.
class InfoPage : public OptionPage {
    Q_OBJECT
public:
    explicit InfoPage(RegisterPage &page);

    void applyTexts() override;
    // Loading: the logo; the program's text chosen.
    void showLogo();
    void showProgramText();

    QLabel *Image3 = nullptr;
    std::array<QPushButton *, 2> Option3{};
    QTextEdit *Text2 = nullptr;

private:
    void Option3_Click(int index);
};
