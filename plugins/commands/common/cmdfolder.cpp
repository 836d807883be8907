#include "cmdfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace qv::cmd {

CommandFolder::CommandFolder(IQvUnknown *folder)
{
    if (!folder)
        return;
    void *obj = nullptr;
    if (folder->QueryInterface(IID_IFolder, &obj) != QV_S_OK || !obj)
        return;
    m_folder = static_cast<IFolder *>(obj); // QueryInterface took the reference we hold
    m_folder->GetNavigator(m_nav);
}

CommandFolder::~CommandFolder()
{
    if (m_folder)
        m_folder->Release();
}

QString CommandFolder::catalog() const
{
    const char *name = m_folder ? m_folder->GetCatalogName() : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

bool CommandFolder::loadSelected(ClientDataSet &into) const
{
    const char *packet = m_folder ? m_folder->GetSelected() : nullptr;
    if (!packet)
        return false;
    into.close();
    return into.loadPacket(QByteArray(packet));
}

bool CommandFolder::open(const QString &sql, ClientDataSet &into) const
{
    if (!m_nav)
        return false;
    const QByteArray text = sql.toUtf8();
    const char *data = nullptr;
    const char *error = nullptr;
    if (!m_nav->OpenQuery(text.constData(), data, error, 1, true, false) || !data)
        return false;
    into.close();
    return into.loadPacket(QByteArray(data));
}

bool CommandFolder::execute(const QString &sql, bool showError) const
{
    if (!m_nav)
        return false;
    const QByteArray text = sql.toUtf8();
    const char *data = nullptr;
    const char *error = nullptr;
    return m_nav->OpenQuery(text.constData(), data, error, 0, showError, false);
}

QString procCall(const QString &catalog, const QString &procedure, const QString &argument)
{
    QString sql = QStringLiteral("exec ") + catalog + QStringLiteral(".dbo.") + procedure;
    if (!argument.isEmpty())
        sql += QLatin1Char(' ') + argument;
    return sql;
}

QString keyText(const QVariant &value)
{
    if (hasNoValue(value))
        return QStringLiteral("null");
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

QString safeFileName(const QString &piece)
{
    QString s = piece;
    s.replace(QLatin1Char('/'), QLatin1Char('-'));
    s.replace(QLatin1Char('\\'), QLatin1Char('-'));
    s.replace(QChar(0), QLatin1Char('-'));
    while (s.contains(QLatin1String("..")))
        s.replace(QLatin1String(".."), QLatin1String("-"));
    return s;
}

OutputFolder::OutputFolder(QString iniPath)
    : m_iniPath(std::move(iniPath))
{
}

QString OutputFolder::hostIniPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("setup.INI"));
}

QString OutputFolder::defaultFolder()
{
    // The root of the system drive, as the program has always started.
    return QDir::rootPath();
}

namespace {

// The setup file is the administrator's: the folder choice changes the one line
// of its key and leaves every other line (comments, other keys, their quoting,
// the line ends) as it stands. Values read as the classic profile functions
// read them: the text after "=", trimmed, with one pair of enclosing double
// quotes taken off.
const QByteArray kSection = QByteArrayLiteral("Files");
const QByteArray kKey = QByteArrayLiteral("DirXML");

struct IniLines
{
    QList<QByteArray> lines; // without their line ends
    QByteArray eol = QByteArrayLiteral("\n");
    bool endsWithEol = true;
    int sectionAt = -1; // the [Files] line
    int keyAt = -1;     // the DirXML line inside it
    int sectionEnd = -1; // the line after the section's last non-blank line
};

QByteArray sectionName(const QByteArray &trimmed)
{
    if (!trimmed.startsWith('[') || trimmed.indexOf(']') < 0)
        return QByteArray();
    return trimmed.mid(1, trimmed.indexOf(']') - 1).trimmed();
}

IniLines parseIni(const QByteArray &text)
{
    IniLines ini;
    if (text.contains("\r\n"))
        ini.eol = QByteArrayLiteral("\r\n");
    ini.endsWithEol = text.isEmpty() || text.endsWith('\n');
    QByteArray body = text;
    if (body.endsWith('\n'))
        body.chop(1);
    if (!text.isEmpty())
        for (QByteArray line : body.split('\n')) {
            if (line.endsWith('\r'))
                line.chop(1);
            ini.lines << line;
        }
    bool inside = false;
    for (int i = 0; i < ini.lines.size(); ++i) {
        const QByteArray t = ini.lines[i].trimmed();
        const QByteArray section = sectionName(t);
        if (t.startsWith('[') && t.indexOf(']') > 0) {
            if (inside)
                break; // only the first [Files] section counts
            inside = section.compare(kSection, Qt::CaseInsensitive) == 0;
            if (inside) {
                ini.sectionAt = i;
                ini.sectionEnd = i + 1;
            }
            continue;
        }
        if (!inside || t.isEmpty())
            continue;
        ini.sectionEnd = i + 1;
        if (t.startsWith(';') || t.startsWith('#'))
            continue;
        const int eq = t.indexOf('=');
        if (ini.keyAt < 0 && eq > 0 && t.left(eq).trimmed().compare(kKey, Qt::CaseInsensitive) == 0)
            ini.keyAt = i;
    }
    return ini;
}

QString valueOf(const QByteArray &line)
{
    QByteArray v = line.mid(line.indexOf('=') + 1).trimmed();
    if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
        v = v.mid(1, v.size() - 2);
    return QString::fromUtf8(v);
}

} // namespace

QString OutputFolder::read() const
{
    QFile f(m_iniPath);
    if (!f.open(QIODevice::ReadOnly))
        return defaultFolder();
    const IniLines ini = parseIni(f.readAll());
    if (ini.keyAt < 0)
        return defaultFolder();
    return valueOf(ini.lines[ini.keyAt]);
}

bool OutputFolder::write(const QString &folder) const
{
    // A line break would end the value early and start a line of its own.
    if (folder.contains(QLatin1Char('\n')) || folder.contains(QLatin1Char('\r')))
        return false;
    QByteArray text;
    QFile in(m_iniPath);
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly))
            return false;
        text = in.readAll();
        in.close();
    }
    IniLines ini = parseIni(text);
    QByteArray value = folder.toUtf8();
    // Quoted only where the plain form would read back differently.
    if (value != value.trimmed() || (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')))
        value = '"' + value + '"';
    if (ini.keyAt >= 0) {
        QByteArray &line = ini.lines[ini.keyAt];
        // The key as written, its blanks around "=" kept.
        int eq = line.indexOf('=');
        int start = eq + 1;
        while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
            ++start;
        line = line.left(start) + value;
    } else if (ini.sectionAt >= 0) {
        ini.lines.insert(ini.sectionEnd, kKey + '=' + value);
    } else {
        if (!ini.lines.isEmpty() && !ini.lines.last().trimmed().isEmpty())
            ini.lines << QByteArray();
        ini.lines << '[' + kSection + ']' << kKey + '=' + value;
        ini.endsWithEol = true;
    }
    QByteArray out = ini.lines.join(ini.eol);
    if (ini.endsWithEol)
        out += ini.eol;
    QSaveFile f(m_iniPath);
    f.setDirectWriteFallback(true); // a program folder the user may not create files in
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(out);
    return f.commit();
}

QString OutputFolder::choose(const std::function<QString(const QString &start)> &chooser) const
{
    const QString kept = read();
    QString folder = chooser ? chooser(kept) : QString();
    if (folder.isEmpty())
        folder = kept;
    write(folder);
    return folder;
}

QString joinPath(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

} // namespace qv::cmd
