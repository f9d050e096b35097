#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

// The printer: a document is laid out by Qt's print support and sent to the default printer
// queue (CUPS on Linux). The program reaches it through ProcessInstance<PrintOutput>;
// under BRONTEL_PLATFORM=sim it only records what it would print.
class PrintOutput {
public:
    enum Result : int32_t {
        Printed = 0,
        NoPrinter = 1, // no default printer is set up
        Failed = 2,    // the queue refused the job or the document could not be laid out
    };

    virtual ~PrintOutput() = default;

    // The default printer's name; "" when none is set up.
    virtual QString defaultPrinter() = 0;
    // Prints an HTML page (tables, fonts and colours as a rich text document shows them) or
    // a plain text in a fixed font. title names the job in the queue.
    virtual Result printHtml(const QString &html, const QString &title) = 0;
    virtual Result printText(const QString &text, const QString &title) = 0;

    // Qt's print support, or under sim the recording printer.
    static std::unique_ptr<PrintOutput> makeDefault();
};

// Qt's print support: QPrinter on the default printer, or into a PDF file when outputFile
// is set (a machine without a print system). Qt's print support lives in the module
// brontel_print beside the program, loaded on the first print or printer look-up; without
// it nothing prints (Failed) and no default printer is known.
class QtPrintOutput : public PrintOutput {
public:
    QString defaultPrinter() override;
    Result printHtml(const QString &html, const QString &title) override;
    Result printText(const QString &text, const QString &title) override;

    QString outputFile;

private:
    Result print(const QString &content, bool html, const QString &title);
};

// What the module brontel_print gives (its function brontel_print_support).
class PrintSupport {
public:
    virtual ~PrintSupport() = default;
    virtual QString defaultPrinter() = 0;
    virtual PrintOutput::Result print(const QString &content, bool html, const QString &title,
                                      const QString &outputFile) = 0;
};

// Records each job as a line "print: html <title>" and prints nothing (sim runs).
class SimPrintOutput : public PrintOutput {
public:
    QString defaultPrinter() override { return QStringLiteral("BRONTEL-sim"); }
    Result printHtml(const QString &html, const QString &title) override;
    Result printText(const QString &text, const QString &title) override;
};

// A test printer: keeps every job and answers as told.
class RecordingPrintOutput : public PrintOutput {
public:
    struct Job {
        QString content;
        bool html;
        QString title;
    };

    QString defaultPrinter() override { return printer; }
    Result printHtml(const QString &html, const QString &title) override;
    Result printText(const QString &text, const QString &title) override;

    QString printer = QStringLiteral("Test printer");
    Result result = Printed;
    QList<Job> jobs;
};
