// Qt's print support, built as a module of its own: the program maps it on its first print.
#include "platform/media/PrintOutput.h"

#include <QFont>
#include <QFontDatabase>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

namespace {

// Prints through a QTextDocument, either on the default printer or, when an output file is named,
// into a PDF that needs no printer at all.
class QtPrintSupport : public PrintSupport {
public:
    QString defaultPrinter() override { return QPrinterInfo::defaultPrinter().printerName(); }

    PrintOutput::Result print(const QString &content, bool html, const QString &title,
                              const QString &outputFile) override
    {
        std::unique_ptr<QPrinter> printer;
        if (outputFile.isEmpty()) {
            // Checked before a QPrinter is made, so that a system without a default printer is
            // told apart from a failed print.
            const QPrinterInfo info = QPrinterInfo::defaultPrinter();
            if (info.isNull() || info.printerName().isEmpty())
                return PrintOutput::NoPrinter;
            printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        } else {
            printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(outputFile);
        }
        printer->setDocName(title);
        if (!printer->isValid())
            return PrintOutput::Failed;
        QTextDocument doc;
        if (html) {
            doc.setHtml(content);
        } else {
            // A fixed-width font keeps columns aligned in plain text that is laid out with spaces.
            doc.setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            doc.setPlainText(content);
        }
        doc.print(printer.get());
        // print() returns nothing, so the printer's state afterwards is the only sign of failure.
        return printer->printerState() == QPrinter::Error ? PrintOutput::Failed
                                                          : PrintOutput::Printed;
    }
};

} // namespace

// C linkage keeps the exported name unmangled for a look-up by name. The object is static and
// belongs to this module: callers must not delete it.
extern "C" Q_DECL_EXPORT PrintSupport *brontel_print_support()
{
    static QtPrintSupport support;
    return &support;
}
