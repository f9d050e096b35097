#pragma once

#include "lade_ZLLog.h"

#include "ui/SingleWindow.h"
#include "ui/SkinnedWindow.h"

#include <QStringList>

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// The log evaluation window: a log folder (from the folders used before or by browsing), a
// month among the monthly logs found there, the report sections, and the report shown in
// the browser or printed.
class FormAuswertung : public SkinnedWindow, public SingleWindow<FormAuswertung> {
    Q_OBJECT
public:
    static constexpr int kWidth = 533;
    static constexpr int kHeight = 336;
    // The folder list below HKEY_CURRENT_USER.
    static const QString kFolderListKey;

    explicit FormAuswertung(QWidget *owner = nullptr);
    ~FormAuswertung() override;

    // The open window, or a new one opened (non-modal, owned by owner).
    static FormAuswertung *Show(QWidget *owner);

    // Refills the folder list and chooses the folder at the position (0 for position 1).
    void FillDirectoryList(int32_t position);
    // Makes the folder the chosen log folder and lists its months.
    void SelectLogDirectory(const QString &folder);
    // Lists the monthly logs of the chosen folder and preselects the newest.
    void FillMonthList();
    // Reads a month into the window's results: 0 read, 1 not read.
    int32_t lade_ZLLog(const QString &DateiName);
    // The report command: Index 0 shows the report, 1 prints it.
    void Command1_Click(int Index);
    // The report command by another name.
    void HTML_BERICHT(int Index) { Command1_Click(Index); }

    // The chosen log folder, with a trailing separator; the file name of the chosen month
    // ("" when none is chosen); whether the report command runs.
    QString logFolder() const { return m_folder; }
    QString chosenMonthFile() const;
    bool reportRunning() const { return m_reportRunning; }
    const ZLLogData &results() const { return m_data; }

    QLabel *Label1 = nullptr;
    QComboBox *Combo1 = nullptr;
    QPushButton *Command3 = nullptr;
    QListWidget *FileCombo = nullptr;
    std::array<QCheckBox *, 4> Check_Protokoll{};
    std::array<QPushButton *, 2> Command1{};
    QPushButton *Command2 = nullptr;
    QPushButton *Bef_Help = nullptr;
    // The files of the chosen folder that match the log pattern, in alphabetical order.
    QStringList FileListe;

protected:
    void onLoad() override;
    void changeEvent(QEvent *event) override;

private:
    void applyTexts();
    void browse();
    void sectionClicked();

    QString m_folder;
    ZLLogData m_data;
    bool m_reportRunning = false;
};
