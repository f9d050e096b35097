/*
 * Exercises printing on two routes: the output that installBackends puts in place for a simulated
 * run, which notes jobs as lines in the sim record, and QtPrintOutput, which here writes a PDF
 * under the test environment. The record and the mapped libraries belong to the whole process, so
 * the first test clears the record before and after its jobs, and the last one depends on what ran
 * earlier.
 */
#include "platform/media/PrintOutput.h"
#include "app/RunConfiguration.h"
#include "platform/system/SimPlatform.h"

#include "TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>

TEST(PrintOutput, UnderSimJobsAreRecordedNotPrinted)
{
    TestEnv env;
    clearSimRecord();
    RunConfiguration sim = RunConfiguration::forTests(env.registryFile());
    sim.sim = true;
    // The sim flag has to be set by now, as this configuration decides which output
    // ProcessInstance gives out.
    installBackends(sim);
    PrintOutput *printer = &ProcessInstance<PrintOutput>::get();
    EXPECT_FALSE(printer->defaultPrinter().isEmpty());
    EXPECT_EQ(printer->printHtml("<p>x</p>", "tmp_Brontel.htm"), PrintOutput::Printed);
    EXPECT_EQ(printer->printText("x", "ping.txt"), PrintOutput::Printed);
    EXPECT_EQ(simRecordLines(),
              (QStringList{"print: html tmp_Brontel.htm", "print: text ping.txt"}));
    clearSimRecord();
    EXPECT_NE(dynamic_cast<QtPrintOutput *>(PrintOutput::makeDefault().get()), nullptr);
}

TEST(PrintOutput, IntoAPdfFile)
{
    TestEnv env;
    for (bool html : {true, false}) {
        QtPrintOutput printer;
        printer.outputFile = env.path(html ? "page.pdf" : "text.pdf");
        EXPECT_EQ(printer.defaultPrinter(), printer.outputFile);
        const auto result =
            html ? printer.printHtml("<h1>Ping</h1><table><tr><td>1</td></tr></table>", "page")
                 : printer.printText("Ping 127.0.0.1\n", "text");
        EXPECT_EQ(result, PrintOutput::Printed);
        QFile f(printer.outputFile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.read(5) == "%PDF-");
    }
}

TEST(PrintOutput, QtsPrintSupportIsMappedOnTheFirstPrint)
{
    const QString lib = QStringLiteral("libQt6PrintSupport.so");
    // A library stays mapped after its first use, so after an earlier print the "not yet mapped"
    // check below could not hold.
    if (libraryMapped(lib))
        GTEST_SKIP() << "an earlier test of this process printed";
    TestEnv env;
    QtPrintOutput printer;
    printer.outputFile = env.path("first.pdf");
    EXPECT_EQ(printer.defaultPrinter(), printer.outputFile);
    EXPECT_FALSE(libraryMapped(lib));
    EXPECT_EQ(printer.printText("Ping 127.0.0.1\n", "text"), PrintOutput::Printed);
    EXPECT_TRUE(libraryMapped(lib));
    EXPECT_TRUE(libraryMapped(QStringLiteral("brontel_print.so")));
}
