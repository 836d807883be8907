#include "cmdfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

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

bool CommandFolder::beginTran() const
{
    if (execute(QStringLiteral("begin tran")))
        return true;
    // The server may have opened the transaction and only its answer was
    // lost: the next order's "commit" would then write nothing.
    execute(QStringLiteral("if @@trancount > 0 rollback"), false);
    return false;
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

QString OutputFolder::read() const
{
    QSettings ini(m_iniPath, QSettings::IniFormat);
    return ini.value(QStringLiteral("Files/DirXML"), defaultFolder()).toString();
}

bool OutputFolder::write(const QString &folder) const
{
    QSettings ini(m_iniPath, QSettings::IniFormat);
    ini.setValue(QStringLiteral("Files/DirXML"), folder);
    ini.sync();
    return ini.status() == QSettings::NoError;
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
