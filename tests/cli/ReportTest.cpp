// The reports: JUnit XML against the JUnit schema, JSON, and the text they
// carry from the tools' output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliFixture.h"
#include "cli/Report.h"

namespace vesk::test {
namespace {

// A run that stops at its second step, shared by the XML and JSON tests. Its values are chosen to
// need care on output: markup characters, quotes, bytes that are not UTF-8, and a step that did
// not run.
cli::MapResult failedMap() {
    cli::MapResult m;
    m.map = "/maps/castle.map";
    m.outcome = "failed";
    m.summary = "Failed at vis.exe (1.2 s)";
    // A time of -1 marks a step that did not run, and the JSON report writes it as null.
    m.steps = {{"qcsg.exe", "done", "exit 0", 500},
               {"vis.exe", "failed", "exit 1", 700},
               {"COPY", "skipped", "", -1}};
    // Counts from zero, so 1 is vis.exe. The reports count from one and call it step 2.
    m.failedStep = 1;
    m.ms = 1200;
    // The byte 0xff cannot occur in UTF-8 and becomes a replacement character, while the control
    // character 0x01 is dropped. The reports therefore show "bytes", one replacement character and
    // "end".
    m.lastLines = {"Error: <bad> & \"worse\"", std::string{"bytes \xff\x01 end"}};
    return m;
}

// Leaves failedStep at its default, which the JSON report has to write as null.
cli::MapResult passedMap() {
    cli::MapResult m;
    m.map = "/maps/tower.map";
    m.outcome = "success";
    m.summary = "Succeeded in 0.5 s";
    m.steps = {{"qcsg.exe", "done", "exit 0", 500}};
    m.ms = 500;
    m.passed = true;
    return m;
}

TEST(Report, JunitReportsValidateAgainstTheJunitSchema) {
    cli::MapResult problems;
    problems.map = "/maps/wads.map";
    problems.outcome = "problems";
    problems.summary = "1 problem";
    problems.problems = {"WAD not found: /nowhere/halflife.wad"};
    // The two headers differ in their time and host: one has both, the other has 0 and an empty
    // name. Both must still give valid XML, and so must a report without maps.
    const cli::ReportHeader compile{"compile", 1'700'000'000'000, "builder"};
    const cli::ReportHeader check{"check", 0, ""};
    TempDir tmp;
    const std::vector<std::pair<cli::ReportHeader, std::vector<cli::MapResult>>> reports = {
        {compile, {passedMap(), failedMap()}},
        {compile, {}},
        {check, {problems, passedMap()}},
    };
    for (const auto& [header, maps] : reports) {
        tmp.write("report.xml", cli::junitReport(header, maps));
        EXPECT_TRUE(validatesAsJunit(tmp / "report.xml")) << tmp.read("report.xml");
    }
    // The check itself rejects what is not JUnit.
    tmp.write("bad.xml",
              "<testsuites><testsuite name=\"x\" tests=\"1\"><testcase name=\"m\"/>"
              "</testsuite></testsuites>\n");
    EXPECT_FALSE(validatesAsJunit(tmp / "bad.xml"));
}

// The message joins the map's summary with the failed step, counted from one, and its status. The
// last output lines follow as the element's text, escaped for XML and ended by a line break.
TEST(Report, AJunitFailureNamesTheStepAndCarriesTheLastLines) {
    const std::string xml = cli::junitReport({"compile", 0, "h"}, {passedMap(), failedMap()});
    EXPECT_NE(xml.find("tests=\"2\" failures=\"1\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<failure message=\"Failed at vis.exe (1.2 s): step 2, vis.exe, failed "
                       "(exit 1)\" type=\"failed\">Error: &lt;bad&gt; &amp; &quot;worse&quot;\n"
                       "bytes \xEF\xBF\xBD end\n</failure>"),
              std::string::npos)
        << xml;
    EXPECT_EQ(xml.find("<failure", xml.find("tower.map") + 1), xml.find("<failure"))
        << "only the failed map has a failure";
}

// Looks for fragments, so the order of the fields in the report is left open between them. Inside
// a fragment the order and the blanks do count. One failed map is enough to make "passed" false
// for the whole report.
TEST(Report, JsonHoldsEachMapsStepsResultAndProblems) {
    cli::MapResult failed = failedMap();
    // The quotes and the backslash have to come out as \" and \\, or the JSON string would end
    // early or hold a wrong escape.
    failed.problems = {R"(a "quoted" \ problem)"};
    const std::string json = cli::jsonReport({"compile", 0, ""}, {failed, passedMap()});
    const std::string replaced = "\xEF\xBF\xBD";
    const std::vector<std::string> parts = {
        R"("command": "compile")",
        R"("passed": false)",
        R"("map": "/maps/castle.map")",
        R"("result": "failed")",
        R"("failedStep": 2)",
        R"({"name": "vis.exe", "state": "failed", "status": "exit 1", "ms": 700})",
        R"({"name": "COPY", "state": "skipped", "status": "", "ms": null})",
        R"("problems": ["a \"quoted\" \\ problem"])",
        R"("lastLines": ["Error: <bad> & \"worse\"", "bytes )" + replaced + R"( end"])",
        R"("result": "success")",
        R"("failedStep": null)",
    };
    for (const std::string& part : parts)
        EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
}

// Tabs and line breaks stay, while the escape character and the carriage return vanish, leaving
// "[31m" as plain text. Each byte of a malformed sequence gives one replacement character: two for
// the cut E2 82, two for the overlong C0 AF, and three for the surrogate ED A0 80. Well-formed
// sequences of two, three and four bytes pass unchanged.
TEST(Report, CleanTextKeepsUtf8AndReplacesTheRest) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain\ttext\n", "plain\ttext\n"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"\x1b[31mred\r", "[31mred"},
        {"cut \xE2\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(cli::cleanText(in), out) << in;
}

}  // namespace
}  // namespace vesk::test
