#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

// What the shared helpers need of the layers above them. The program's start-up installs
// the real ones (the message box and error text of the window framework, the running
// settings of the shell); until then the defaults below answer.
struct ServiceHooks {
    // ShowMsgBox (text, style, title, time-out); default: answers OK without a window.
    std::function<int16_t(const QString &text, int32_t style, const QString &title,
                          int32_t timeout)>
        msgBox;
    // ErrorText (number, source); default: the number and the source.
    std::function<QString(int32_t number, const QString &source)> errorText;
    // The main window, owner of the shell's dialogs; default none.
    std::function<QWidget *()> mainWindow;
};

// The installed hooks; a hook left empty falls back to its default.
ServiceHooks &serviceHooks();
// Drops every hook (tests).
void resetServiceHooks();

// The hooks with their defaults applied.
int16_t serviceMsgBox(const QString &text, int32_t style, const QString &title, int32_t timeout);
QString serviceErrorText(int32_t number, const QString &source);
QWidget *serviceMainWindow();
