/*
 * Reads the start-up configuration from the arguments, picks a data gate, repeats the log-in until
 * it connects or fails, and then loads the service metadata through that gate while a loader
 * window shows progress. Run is the one entry point, and it must come before any getter. Every
 * failure goes through fail, which records the reason and returns false so that callers can return
 * its result directly. m_gate is set only after a connected log-in and is cleared again on any
 * later failure, so Gate() and Metadata() are null whenever start-up did not finish.
 */
#include "dmservice.h"

#include "datasetrows.h"
#include "floader.h"
#include "flogin.h"
#include "loginloop.h"
#include "treeimage.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPixmap>
#include <QStyle>
#include <QTimer>

#include <cstring>

TdmService::TdmService(qv::GateRegistry registry, qv::UiPrompter &dialogs, qv::KeyboardState &keyboard,
                       QString hostDir)
    : m_registry(std::move(registry)), m_dialogs(dialogs), m_keyboard(keyboard), m_hostDir(std::move(hostDir)),
      m_errors(dialogs), m_metadata(std::make_unique<qv::ServiceMetadata>())
{
}

TdmService::~TdmService()
{
    // Every byte of the log-in record is zeroed when the service is destroyed; the record was
    // filled by the gate choice and the log-in loop.
    std::memset(&m_login, 0, sizeof m_login);
}

bool TdmService::fail(const QString &error, const QString &detail)
{
    m_failed = true;
    // For example, error "X" with detail "Y" gives "X (Y)", and an empty detail leaves just "X".
    m_error = detail.isEmpty() ? error : error + QStringLiteral(" (") + detail + QLatin1Char(')');
    return false;
}

bool TdmService::Run(const QStringList &args)
{
    m_failed = false;
    const qv::StartupConfigResult cfg = qv::StartupConfigReader::fromArguments(args);
    m_config = cfg.config;
    if (cfg.outcome == qv::StartupConfigResult::Failed)
        return fail(cfg.error);
    // Returns success with no gate, so Metadata() answers null and the main window opens empty.
    if (cfg.outcome == qv::StartupConfigResult::EndsEarly)
        return true; // the main window opens without data

    // m_failed stays true through the gate choice and the log-in, and is cleared only once the
    // connection is made.
    m_failed = true;
    const qv::GateChoice choice = m_gates.Choose(m_config, m_registry, m_hostDir, &m_login);
    if (!choice.gate)
        return fail(choice.error, choice.detail);
    m_gate = choice.gate;

    {
        TfLogin login(m_keyboard);
        login.SetIntegratedAllowed(m_config.allowIntegratedSecurity);
        qv::LoginWindowPrompt prompt(login, m_dialogs, m_errors);
        const qv::LoginResult r = qv::LoginLoop::Run(*m_gate, m_login, m_config, prompt);
        // The typed password is not kept once the connection is made.
        login.edPassword->clear();
        // Any outcome other than Connected drops the gate, so Gate() and Metadata() then answer
        // null.
        if (r.outcome != qv::LoginResult::Connected) {
            m_gate = nullptr;
            return fail(r.error);
        }
    }
    m_failed = false;
    return loadMetadata();
}

bool TdmService::loadMetadata()
{
    TfLoader loader;
    loader.LoadPicture(m_config.headbandFile);
    loader.show();
    // Lets the loader paint before the blocking query sequence starts.
    QCoreApplication::processEvents();

    IDbGate *gate = m_gate;
    qv::MetadataSequence sequence(
        [gate](const QString &sql, QString &packet, QString &error) {
            const QByteArray text = sql.toUtf8();
            const char *data = nullptr;
            const char *errorText = nullptr;
            const bool ok = gate->Execute(text.constData(), data, errorText, gateModeOpen, true);
            packet = QString::fromUtf8(data);
            error = QString::fromUtf8(errorText);
            return ok;
        },
        [](const QString &packet, QString &error) { return qv::readPacketRows(packet, error); },
        [&loader](int value) {
            loader.SetProgress(value);
            // Turns the event loop so the progress bar repaints between queries.
            QCoreApplication::processEvents();
        });
    const qv::MetadataResult r = sequence.Run(m_config.serviceDb, *m_metadata);
    if (!r.ok) {
        loader.close();
        m_errors.Show(r.error, r.sql);
        m_gate = nullptr;
        return fail(QStringLiteral("Ошибка загрузки метаданных: ") + r.sql, r.error);
    }
    // A local 500 ms loop keeps the finished loader on screen briefly, then it closes.
    QEventLoop pause;
    QTimer::singleShot(500, &pause, &QEventLoop::quit);
    pause.exec();
    loader.close();
    return true;
}

QList<QIcon> TdmService::TreeImages() const
{
    QList<QIcon> icons;
    // Index 0 is the style's folder icon, followed by one decoded bitmap per metadata image, in
    // order.
    icons << QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    for (const QByteArray &bytes : m_metadata->Images.Bitmaps())
        icons << QIcon(QPixmap::fromImage(qv::decodeTreeImage(bytes)));
    return icons;
}
