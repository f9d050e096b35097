/*
 * Sends print jobs to one of three printers behind the same interface: a loaded print module, a
 * log of job titles, or a list kept for tests. The module is loaded on first need and shared by
 * all QtPrintOutput objects.
 */
#include "PrintOutput.h"

#include "platform/system/SimPlatform.h"

#include <QCoreApplication>
#include <QLibrary>

#include <cstdio>

namespace {

PrintSupport *printSupport()
{
    // Runs once per process. A failed load is remembered as nullptr too, so it is reported once
    // and not tried again.
    static PrintSupport *const support = [] () -> PrintSupport * {
        // The local QLibrary may go: its destructor does not unload the module, so entry's code
        // stays mapped.
        QLibrary module(QCoreApplication::applicationDirPath() + QStringLiteral("/brontel_print"));
        using Entry = PrintSupport *(*)();
        const auto entry = reinterpret_cast<Entry>(module.resolve("brontel_print_support"));
        if (!entry) {
            std::fprintf(stderr, "BRONTEL: no print support: %s\n",
                         qPrintable(module.errorString()));
            return nullptr;
        }
        return entry();
    }();
    return support;
}

} // namespace

std::unique_ptr<PrintOutput> PrintOutput::makeDefault()
{
    return std::make_unique<QtPrintOutput>();
}

QString QtPrintOutput::defaultPrinter()
{
    // Answers without loading the module.
    if (!outputFile.isEmpty())
        return outputFile;
    PrintSupport *support = printSupport();
    return support ? support->defaultPrinter() : QString();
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
    PrintSupport *support = printSupport();
    // outputFile is read for each job, so a change applies from the next one.
    return support ? support->print(content, html, title, outputFile) : Failed;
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
    // The job is kept even when result is set to a failure.
    jobs.append({html, true, title});
    return result;
}

PrintOutput::Result RecordingPrintOutput::printText(const QString &text, const QString &title)
{
    jobs.append({text, false, title});
    return result;
}
