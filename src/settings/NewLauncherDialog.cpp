/*
 * Asks for a name and a command and has WriteLauncher create the launcher in the given folder.
 * browse can fill in both fields, quoting the chosen path through quotedProgram. accept closes the
 * dialog only after a successful write, and written() then returns the path.
 */
#include "NewLauncherDialog.h"

#include "StartListFiles.h"

#include "platform/desktop/FileOpenDialog.h"
#include "platform/system/ProcessInstance.h"
#include "services/MsgBoxCodes.h"
#include "services/Resources.h"
#include "ui/MsgBox.h"
#include "ui/UiFont.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

QString text(int32_t id)
{
    return AppResources().LoadResString(id);
}

} // namespace

// The controls are created without a parent; the layouts below hand them to the dialog, which then
// owns them.
NewLauncherDialog::NewLauncherDialog(const QString &folder, QWidget *owner)
    : QDialog(owner), NameText(new QLineEdit), CommandText(new QLineEdit),
      Browse(new QPushButton(text(1101))), Ok(new QPushButton(text(10))),
      Cancel(new QPushButton(text(11))), m_folder(folder)
{
    setObjectName(QStringLiteral("NewLauncherDialog"));
    setFont(designFont(QStringLiteral("Tahoma"), 8.25));
    setWindowTitle(text(1098));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(text(1099)), 0, 0);
    grid->addWidget(NameText, 0, 1, 1, 2);
    grid->addWidget(new QLabel(text(1100)), 1, 0);
    grid->addWidget(CommandText, 1, 1);
    grid->addWidget(Browse, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Ok);
    buttons->addWidget(Cancel);
    grid->addLayout(buttons, 2, 0, 1, 3);
    CommandText->setMinimumWidth(300);
    Ok->setDefault(true);
    connect(Ok, &QPushButton::clicked, this, &NewLauncherDialog::accept);
    connect(Cancel, &QPushButton::clicked, this, &NewLauncherDialog::reject);
    connect(Browse, &QPushButton::clicked, this, &NewLauncherDialog::browse);
}

QString NewLauncherDialog::quotedProgram(const QString &path)
{
    // An empty path does not match either and comes back as a pair of quotes.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9/._+-]+$"));
    if (plain.match(path).hasMatch())
        return path;
    QString q = QStringLiteral("\"");
    for (const QChar c : path) {
        // These four characters keep a special meaning inside double quotes, so each gets a
        // backslash. A path /opt/my app is just quoted, while /opt/a$b becomes "/opt/a\$b".
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            q += QLatin1Char('\\');
        q += c;
    }
    return q + QLatin1Char('"');
}

void NewLauncherDialog::browse()
{
    const QString file = ProcessInstance<FileOpenDialog>::get().getOpenFileName(
        text(1098), text(1105), QStringLiteral("*"));
    // An empty result means that no file was chosen; both fields keep their texts.
    if (file.isEmpty())
        return;
    CommandText->setText(quotedProgram(file));
    // A name already typed is kept. The suggestion drops the last extension only: tool.v2.sh gives
    // tool.v2.
    if (NameText->text().trimmed().isEmpty())
        NameText->setText(QFileInfo(file).completeBaseName());
}

void NewLauncherDialog::accept()
{
    QString error;
    const QString path = WriteLauncher(m_folder, NameText->text(), CommandText->text(), &error);
    if (path.isEmpty()) {
        // WriteLauncher reports a refused name or command by a code word; anything else is shown
        // as it is below the general message. The dialog stays open with its fields unchanged, so
        // the input can be corrected.
        const QString message = error == QLatin1String("name") ? text(1102)
                                : error == QLatin1String("command")
                                    ? text(1103)
                                    : text(1104) + QStringLiteral("\r\n") + error;
        ShowMsgBox(message, MsgBoxCode::Exclamation, QStringLiteral("BRONTEL"), 0);
        return;
    }
    // Set before the base class closes the dialog, so that whoever reacts to the closing can
    // already read written().
    m_written = path;
    QDialog::accept();
}
