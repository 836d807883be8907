/*
 * Checks StartupConfigReader, which parses the startup XML into a StartupConfig with one of three
 * outcomes, Ok, EndsEarly or Failed, plus an error text. Most cases start from kGood and change
 * one part of it through replaced(), so each failure comes from a single edit. fromArguments reads
 * the file named by its first argument.
 */
#include "startupconfig.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using qv::StartupConfigReader;
using qv::StartupConfigResult;

namespace {

// A complete configuration; cases cut or change parts of it.
const char *const kGood = R"(<?xml version="1.0" encoding="UTF-8"?>
<config>
  <applicationSetting title="Документооборот порта"/>
  <users names="operator#admin" integratedSecurity="true"/>
  <headband fileName="splash.jpg"/>
  <dataModel source="sql"/>
  <dataSourses>
    <source name="test" default="false" gate="ado" serviceDb="svc_test"/>
    <source name="main" default="true" gate="ado" serviceDb="service" connectionParams="DSN=a"/>
    <source name="second" default="true" gate="bde" serviceDb="svc2"/>
  </dataSourses>
  <dbGates>
    <gate gateName="bde" gateGuid="{25C0AA72-5F0F-4287-9DDE-3AF0C7D8CAB9}" libName=""/>
    <gate gateName="ado" gateGuid="{29EF15E8-0C3B-40EB-8349-D35FAB4E3438}" libName=" " allowIntegratedSecurity="true"/>
    <gate gateName="ado" gateGuid="{00000000-0000-0000-0000-000000000000}" libName="other.dll"/>
  </dbGates>
</config>)";

StartupConfigResult parse(const QString &xml)
{
    // The reader takes bytes, so the text is encoded as UTF-8 first.
    return StartupConfigReader::parse(xml.toUtf8());
}

// Replaces every occurrence of from in kGood.
QString replaced(const QString &from, const QString &to)
{
    QString xml = QString::fromUtf8(kGood);
    xml.replace(from, to);
    return xml;
}

} // namespace

TEST(StartupConfig, ReadsTheFirstDefaultSourceAndItsGate)
{
    // main is the first source with default="true", and second is passed over. Its gate ado
    // matches the first gate of that name, so the later ado gate is not used.
    const StartupConfigResult r = parse(QString::fromUtf8(kGood));
    ASSERT_EQ(r.outcome, StartupConfigResult::Ok) << r.error.toStdString();
    const qv::StartupConfig &c = r.config;
    EXPECT_EQ(c.title, QStringLiteral("Документооборот порта"));
    // names is split at '#'.
    EXPECT_EQ(c.userNames, (QStringList{"operator", "admin"}));
    EXPECT_TRUE(c.integratedSecurity);
    EXPECT_EQ(c.headbandFile, "splash.jpg");
    EXPECT_EQ(c.gateName, "ado");
    EXPECT_EQ(c.serviceDb, "service");
    EXPECT_EQ(c.gateGuid, "{29EF15E8-0C3B-40EB-8349-D35FAB4E3438}");
    // libName keeps its single space, untrimmed.
    EXPECT_EQ(c.libName, " ");
    EXPECT_TRUE(c.allowIntegratedSecurity);
    // The gate gets the whole element, its own attributes included.
    EXPECT_TRUE(c.sourceXml.startsWith("<source")) << c.sourceXml.toStdString();
    EXPECT_TRUE(c.sourceXml.contains("name=\"main\""));
    EXPECT_TRUE(c.sourceXml.contains("connectionParams=\"DSN=a\""));
}

TEST(StartupConfig, ElementsAreFoundAnywhereAndTheFirstOfEachNameCounts)
{
    // A users element nested earlier in the file wins. It has no integratedSecurity attribute, so
    // that setting is false.
    const QString xml = replaced("<config>", "<config><deep><users names=\"first\"/></deep>");
    const StartupConfigResult r = parse(xml);
    ASSERT_EQ(r.outcome, StartupConfigResult::Ok);
    EXPECT_EQ(r.config.userNames, QStringList{"first"});
    EXPECT_FALSE(r.config.integratedSecurity);
}

TEST(StartupConfig, OptionalPartsHaveTheirDefaults)
{
    QString xml = replaced(R"(<headband fileName="splash.jpg"/>)", "");
    xml.replace(R"(names="operator#admin" integratedSecurity="true")", "");
    xml.replace(R"( allowIntegratedSecurity="true")", "");
    const StartupConfigResult r = parse(xml);
    ASSERT_EQ(r.outcome, StartupConfigResult::Ok);
    EXPECT_TRUE(r.config.userNames.isEmpty());
    EXPECT_FALSE(r.config.integratedSecurity);
    EXPECT_TRUE(r.config.headbandFile.isEmpty());
    EXPECT_FALSE(r.config.allowIntegratedSecurity);
}

TEST(StartupConfig, DataModelOtherThanLowerCaseSqlEndsEarlyWithoutFailure)
{
    for (const char *model : {"SQL", "Sql", "xml"}) {
        // Only "sql" in lower case goes on. Any other value ends early, yet the title read before
        // it is kept.
        const StartupConfigResult r = parse(replaced(R"(source="sql")", QStringLiteral("source=\"%1\"").arg(model)));
        EXPECT_EQ(r.outcome, StartupConfigResult::EndsEarly) << model;
        EXPECT_TRUE(r.error.isEmpty());
        EXPECT_EQ(r.config.title, QStringLiteral("Документооборот порта"));
    }
}

TEST(StartupConfig, MissingPartsFailWithTheirMessages)
{
    struct Case {
        const char *from;
        const char *to;
        const char *error;
    } cases[] = {
        {"dataSourses>", "dataSources>", "В файле конфигурации нет элемента \"dataSourses\""},
        {R"(title="Документооборот порта")", "", "В файле конфигурации у элемента \"applicationSetting\" нет атрибута \"title\""},
        {R"(<users names="operator#admin" integratedSecurity="true"/>)", "", "В файле конфигурации нет элемента \"users\""},
        {R"(<dataModel source="sql"/>)", "", "В файле конфигурации нет элемента \"dataModel\""},
        {R"(gate="ado" serviceDb="service")", R"(serviceDb="service")", "В файле конфигурации у элемента \"source\" нет атрибута \"gate\""},
        {R"(gate="ado" serviceDb="service")", R"(gate="ado")", "В файле конфигурации у элемента \"source\" нет атрибута \"serviceDb\""},
        {R"(gate="ado" serviceDb="service")", R"(gate="odbc" serviceDb="service")", "DbGate не указан"},
        {R"(gateName="ado" gateGuid)", R"(gateName="ADO" gateGuid)", "DbGate не указан"},
        {R"(libName=" ")", "", "В файле конфигурации у элемента \"gate\" нет атрибута \"libName\""},
        {"<config>", "<config", "Файл конфигурации повреждён"},
    };
    // Each case makes one edit. The error only needs to start with the listed text. A gate name
    // must match exactly, so odbc and ADO both fail. Removing libName=" " strips it from the ado
    // gate alone, since the bde gate's empty libName does not match the search text.
    for (const Case &c : cases) {
        const StartupConfigResult r = parse(replaced(QString::fromUtf8(c.from), QString::fromUtf8(c.to)));
        EXPECT_EQ(r.outcome, StartupConfigResult::Failed) << c.from;
        EXPECT_TRUE(r.error.startsWith(QString::fromUtf8(c.error))) << r.error.toStdString();
    }
    // "True" is not "true": the next default source is used.
    const StartupConfigResult second = parse(replaced(R"(name="main" default="true")", R"(name="main" default="True")"));
    ASSERT_EQ(second.outcome, StartupConfigResult::Ok);
    EXPECT_EQ(second.config.serviceDb, "svc2");
}

TEST(StartupConfig, NoDefaultSourceIsReportedAsSuch)
{
    // With neither main nor second marked default, no source qualifies.
    QString xml = replaced(R"(name="main" default="true")", R"(name="main")");
    xml.replace(R"(name="second" default="true")", R"(name="second")");
    const StartupConfigResult r = parse(xml);
    EXPECT_EQ(r.outcome, StartupConfigResult::Failed);
    EXPECT_EQ(r.error, QStringLiteral("Основной источник данных не указан"));
}

TEST(StartupConfig, ArgumentsAndFiles)
{
    EXPECT_EQ(StartupConfigReader::fromArguments({}).error, QStringLiteral("Файл конфигурации не указан"));

    QTemporaryDir dir;
    const QString missing = dir.filePath("none.xml");
    // A file that does not exist fails, and the message includes its path.
    const StartupConfigResult r = StartupConfigReader::fromArguments({missing});
    EXPECT_EQ(r.outcome, StartupConfigResult::Failed);
    EXPECT_TRUE(r.error.contains(missing));

    QFile f(dir.filePath("qv.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kGood);
    f.close();
    // Only the first argument is read as the file, and the rest are ignored.
    EXPECT_EQ(StartupConfigReader::fromArguments({f.fileName(), "ignored"}).outcome, StartupConfigResult::Ok);
}
