/*
 * Reads the start-up XML into a StartupConfigResult: the path comes from the first argument, the
 * file is read whole, and QDomDocument parses it. Each element is found by tag name, the first
 * occurrence counting. Checks run in a fixed order, and the first missing element or attribute
 * stops the read with a Russian message; fields already read stay filled in. A data model other
 * than "sql" ends the read after the title, user and headband settings. Otherwise the default
 * source names a gate, and the source element is saved as text in sourceXml.
 */
#include "startupconfig.h"

#include <QDomDocument>
#include <QFile>
#include <QTextStream>

namespace qv {

namespace {

QString missingElement(const char *name)
{
    return QStringLiteral("В файле конфигурации нет элемента \"%1\"").arg(QLatin1String(name));
}

QString missingAttribute(const QString &element, const char *name)
{
    return QStringLiteral("В файле конфигурации у элемента \"%1\" нет атрибута \"%2\"")
        .arg(element, QLatin1String(name));
}

QDomElement firstByTag(const QDomDocument &doc, const char *name)
{
    // item(0) of an empty list is a null node, so a missing tag gives a null element that callers
    // test with isNull.
    return doc.elementsByTagName(QString::fromLatin1(name)).item(0).toElement();
}

// The first element child whose attribute equals value exactly.
QDomElement childWith(const QDomElement &parent, const char *attr, const QString &value)
{
    // Only direct children are checked, in document order; deeper descendants are not searched.
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.hasAttribute(QString::fromLatin1(attr)) && e.attribute(QString::fromLatin1(attr)) == value)
            return e;
    return {};
}

// Takes the partly filled result so everything read before the failure stays in it.
StartupConfigResult fail(StartupConfigResult r, const QString &error)
{
    r.outcome = StartupConfigResult::Failed;
    r.error = error;
    return r;
}

// A required attribute; false when the element lacks it.
bool required(const QDomElement &e, const char *name, QString &value)
{
    if (!e.hasAttribute(QString::fromLatin1(name)))
        return false;
    value = e.attribute(QString::fromLatin1(name));
    return true;
}

} // namespace

StartupConfigResult StartupConfigReader::fromArguments(const QStringList &args)
{
    if (args.isEmpty())
        return fail({}, QStringLiteral("Файл конфигурации не указан"));
    return read(args.first());
}

StartupConfigResult StartupConfigReader::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail({}, QStringLiteral("Не удалось открыть файл конфигурации %1: %2").arg(path, file.errorString()));
    return parse(file.readAll());
}

StartupConfigResult StartupConfigReader::parse(const QByteArray &xml)
{
    StartupConfigResult r;
    StartupConfig &c = r.config;
    QDomDocument doc;
    QString parseError;
    int line = 0;
    // The parser's message and line number go into the failure text.
    if (!doc.setContent(xml, &parseError, &line))
        return fail(r, QStringLiteral("Файл конфигурации повреждён: %1, строка %2").arg(parseError).arg(line));

    const QDomElement app = firstByTag(doc, "applicationSetting");
    if (app.isNull())
        return fail(r, missingElement("applicationSetting"));
    if (!required(app, "title", c.title))
        return fail(r, missingAttribute(app.tagName(), "title"));

    const QDomElement users = firstByTag(doc, "users");
    if (users.isNull())
        return fail(r, missingElement("users"));
    const QString names = users.attribute(QStringLiteral("names"));
    // An absent or empty names attribute leaves userNames empty rather than a list of one empty
    // string; "a#b" gives two names.
    if (!names.isEmpty())
        c.userNames = names.split(QLatin1Char('#'));
    c.integratedSecurity = users.attribute(QStringLiteral("integratedSecurity")) == QLatin1String("true");

    // A missing headband element gives a null element whose attribute reads empty, so this setting
    // is optional.
    c.headbandFile = firstByTag(doc, "headband").attribute(QStringLiteral("fileName"));

    const QDomElement model = firstByTag(doc, "dataModel");
    if (model.isNull())
        return fail(r, missingElement("dataModel"));
    QString source;
    if (!required(model, "source", source))
        return fail(r, missingAttribute(model.tagName(), "source"));
    // The comparison is exact and case-sensitive, so "SQL" also ends early.
    if (source != QLatin1String("sql")) {
        r.outcome = StartupConfigResult::EndsEarly;
        return r;
    }

    const QDomElement sources = firstByTag(doc, "dataSourses");
    if (sources.isNull())
        return fail(r, missingElement("dataSourses"));
    // Only the exact text "true" marks the default source, and the first such child wins.
    const QDomElement def = childWith(sources, "default", QStringLiteral("true"));
    if (def.isNull())
        return fail(r, QStringLiteral("Основной источник данных не указан"));
    if (!required(def, "gate", c.gateName))
        return fail(r, missingAttribute(def.tagName(), "gate"));
    if (!required(def, "serviceDb", c.serviceDb))
        return fail(r, missingAttribute(def.tagName(), "serviceDb"));

    const QDomElement gates = firstByTag(doc, "dbGates");
    if (gates.isNull())
        return fail(r, missingElement("dbGates"));
    // The gate is matched by the exact name read from the default source, so gateName must be
    // filled before this lookup.
    const QDomElement gate = childWith(gates, "gateName", c.gateName);
    if (gate.isNull())
        return fail(r, QStringLiteral("DbGate не указан"));
    if (!required(gate, "gateGuid", c.gateGuid))
        return fail(r, missingAttribute(gate.tagName(), "gateGuid"));
    if (!required(gate, "libName", c.libName))
        return fail(r, missingAttribute(gate.tagName(), "libName"));
    c.allowIntegratedSecurity = gate.attribute(QStringLiteral("allowIntegratedSecurity")) == QLatin1String("true");

    QTextStream out(&c.sourceXml);
    // Indent -1 writes the element without any added whitespace or line breaks.
    def.save(out, -1);
    r.outcome = StartupConfigResult::Ok;
    return r;
}

} // namespace qv
