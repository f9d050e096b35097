/*
 * Sends HTML or plain text to the default printer, or to a PDF when an output file is set, through
 * one shared print() that lays the content out in a QTextDocument. The simulated backend records
 * only the kind and title of a job, and the recording backend keeps whole jobs and answers with a
 * preset result.
 */
#include "PrintOutput.h"

#include "SimPlatform.h"

#include <QFont>
#include <QFontDatabase>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

std::unique_ptr<PrintOutput> PrintOutput::makeDefault()
{
    return std::make_unique<QtPrintOutput>();
}

QString QtPrintOutput::defaultPrinter()
{
    // The file path stands in for the printer name, so a printer is reported even where none is
    // installed.
    if (!outputFile.isEmpty())
        return outputFile;
    return QPrinterInfo::defaultPrinter().printerName();
}

PrintOutput::Result QtPrintOutput::printHtml(const QString &html, const QString &title)
{
    return print(html, true, title);
}

PrintOutput::Result QtPrintOutput::printText(const QString &text, const QString &title)
{
    return print(text, false, title);
}

PrintOutput::Result QtPrintOutput::print(const QString &content, bool html, const QString &title)
{
    std::unique_ptr<QPrinter> printer;
    if (outputFile.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        // A missing default printer gets its own result, apart from a job that fails.
        if (info.isNull() || info.printerName().isEmpty())
            return NoPrinter;
        printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    } else {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(outputFile);
    }
    printer->setDocName(title);
    // Checked before the layout, so a printer that cannot be used costs no document work.
    if (!printer->isValid())
        return Failed;
    QTextDocument doc;
    if (html) {
        doc.setHtml(content);
    } else {
        // The fixed-width font keeps columns aligned in plain text.
        doc.setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        doc.setPlainText(content);
    }
    doc.print(printer.get());
    // print() returns nothing, so the outcome is read from the printer's state.
    return printer->printerState() == QPrinter::Error ? Failed : Printed;
}

PrintOutput::Result SimPrintOutput::printHtml(const QString &, const QString &title)
{
    simRecord(QStringLiteral("print"), QStringLiteral("html ") + title);
    return Printed;
}

PrintOutput::Result SimPrintOutput::printText(const QString &, const QString &title)
{
    simRecord(QStringLiteral("print"), QStringLiteral("text ") + title);
    return Printed;
}

PrintOutput::Result RecordingPrintOutput::printHtml(const QString &html, const QString &title)
{
    jobs.append({html, true, title});
    return result;
}

PrintOutput::Result RecordingPrintOutput::printText(const QString &text, const QString &title)
{
    jobs.append({text, false, title});
    return result;
}
