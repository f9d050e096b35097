#pragma once

#include <QString>

// The system's file-open dialog with one filter and no options. The program reaches it
// through ProcessInstance<FileOpenDialog>; tests install their own answer.
class FileOpenDialog {
public:
    virtual ~FileOpenDialog() = default;

    // Shows the dialog and returns the chosen file's full path, or "" when the user
    // cancels. filterName is the filter's description, patterns its blank-separated
    // file patterns.
    virtual QString getOpenFileName(const QString &title, const QString &filterName,
                                    const QString &patterns);
};
