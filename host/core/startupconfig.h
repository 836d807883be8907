#pragma once
// The configuration file named on the host's command line: the application's
// title, the log-in names, the splash picture, and the default data source with
// its gate. Elements are found by tag name anywhere in the document, the first
// of each name counting; attribute values compare exactly.

#include <QString>
#include <QStringList>

namespace qv {

struct StartupConfig {
    QString title;               // applicationSetting/@title
    QStringList userNames;       // users/@names split at "#"
    bool integratedSecurity = false; // users/@integratedSecurity == "true"
    QString headbandFile;        // headband/@fileName, empty: the plain splash
    QString gateName;            // default source's @gate
    QString serviceDb;           // default source's @serviceDb
    QString gateGuid;            // the gate's @gateGuid
    QString libName;             // the gate's @libName, blank: a gate of the registry
    bool allowIntegratedSecurity = false;
    // The default source element as XML text, handed to the gate through
    // SetConnectionXml.
    QString sourceXml;
};

struct StartupConfigResult {
    enum Outcome {
        Ok,
        // The data model is not "sql": start-up ends without error, with no
        // gate and no metadata.
        EndsEarly,
        Failed,
    };
    Outcome outcome = Failed;
    StartupConfig config; // every field read so far, also with EndsEarly
    QString error;        // Russian text with Failed
};

class StartupConfigReader
{
public:
    // The host's arguments (without the program name): the first one names the file.
    static StartupConfigResult fromArguments(const QStringList &args);
    static StartupConfigResult read(const QString &path);
    static StartupConfigResult parse(const QByteArray &xml);
};

} // namespace qv
