// show: one kind of the register's settings as a table or as JSON, decoded
// by the editors' rules.
#include <QJsonDocument>
#include <QMap>

#include "Commands.h"
#include "Output.h"
#include "SettingsSession.h"
#include "Ubackup.h"
#include "Ucodepage.h"
#include "Udeptsdata.h"
#include "Ulimitsdata.h"
#include "Utaxesdata.h"
#include "Utextlines.h"
#include "Uusers.h"
#include "qvtalvek.h"

namespace {

// Ties a KIND argument to the SettingsIo record bits that must be read to show that kind.
struct Kind {
    QString name;
    unsigned records;  // what the editor's pre-read reads
};

// The list is built once. depts also reads taxes because its table names each department's tax.
// limits also reads depts to name the default department. prepare takes a mask of 0 as an unknown
// kind, so each entry's mask must be non-zero.
const QList<Kind> &kinds() {
    static const QList<Kind> list = {
        {QStringLiteral("cashiers"), SettingsIo::Cashiers},
        {QStringLiteral("depts"), SettingsIo::Depts | SettingsIo::Taxes},
        {QStringLiteral("taxes"), SettingsIo::Taxes},
        {QStringLiteral("limits"), SettingsIo::Limits | SettingsIo::Depts},
        {QStringLiteral("texts"), SettingsIo::Texts},
        {QStringLiteral("network"), SettingsIo::Network},
    };
    return list;
}

// Renders a flag as the Russian words for yes and no, as the tables show them.
QString yesNo(bool value) { return value ? QStringLiteral("да") : QStringLiteral("нет"); }

// Columns as wide as their widest cell.
QString table(const QStringList &headers, const QList<QStringList> &rows) {
    // Widths start at the header widths and grow to the widest cell in each column. For example,
    // headers "№" and "Имя" with the row "1", "Иван" give widths 1 and 4.
    QList<int> widths;
    for (const QString &h : headers)
        widths << h.size();
    for (const QStringList &row : rows)
        for (int c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], static_cast<int>(row[c].size()));
    // Renders one row: cells are padded to their column width and separated by two spaces.
    auto line = [&](const QStringList &cells) {
        QString text;
        for (int c = 0; c < cells.size(); ++c)
            text += (c ? QStringLiteral("  ") : QString()) + cells[c].leftJustified(widths[c]);
        // Only the padding of the last column is stripped, so a short last cell leaves no trailing
        // spaces on the line.
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        return text + QLatin1Char('\n');
    };
    QString text = line(headers);
    for (const QStringList &row : rows)
        text += line(row);
    return text;
}

// Prints the caption, then each line of the register text converted from the ANSI code page and
// indented by two spaces. Empty lines stay empty instead of getting the indent.
QString lines(const QString &caption, const QByteArray &text) {
    QString out = caption + QLatin1Char('\n');
    for (const QByteArray &line : splitLines(text))
        out += (line.isEmpty() ? QString() : QStringLiteral("  ") + fromAnsi(line)) + QLatin1Char('\n');
    return out;
}

// Fills the editor's user list from the users and userConfig blocks. It then prints one row for
// each of the UserList::Count slots, with the slot's 1-based position, its stored number, name,
// barcode and markers, followed by the auto-start line.
QString cashiersTable(const RegisterSettings &s) {
    UserList users;
    users.fill(s.users.data(), s.userConfig.data());
    QList<QStringList> rows;
    for (int i = 0; i < UserList::Count; ++i)
        rows << QStringList{QString::number(i + 1), QString::number(users.record(i).number), users.name(i),
                            users.barcode(i), users.marker(i)};
    return table({QStringLiteral("№"), QStringLiteral("Номер"), QStringLiteral("Имя"), QStringLiteral("ШК"),
                  QStringLiteral("Отметки")},
                 rows) +
           QStringLiteral("Автостарт: %1\n").arg(users.autoStart());
}

QString deptsTable(const RegisterSettings &s) {
    DeptsEditorData depts;
    depts.fill(s.depts.data(), s.taxes.data());
    QList<QStringList> rows;
    for (int i = 0; i < DeptsEditorData::DeptCount; ++i) {
        // A negative tax index means the department has no tax, shown as "нет". Otherwise the tax
        // is shown as its 1-based index followed by its name.
        const int tax = depts.taxIndexOf(i);
        rows << QStringList{QString::number(i + 1), depts.deptName(i),
                            tax < 0 ? QStringLiteral("нет") : QStringLiteral("%1 %2").arg(tax + 1).arg(depts.taxName(tax)),
                            QString::number(depts.dept(i).digits)};
    }
    return table({QStringLiteral("№"), QStringLiteral("Название"), QStringLiteral("Налог"),
                  QStringLiteral("Разрядность")},
                 rows);
}

QString taxesTable(const RegisterSettings &s) {
    TaxesEditorData taxes;
    taxes.fill(s.taxes.data());
    QList<QStringList> rows;
    for (int i = 0; i < TaxesEditorData::TaxCount; ++i)
        rows << QStringList{QString::number(i + 1), taxes.name(i), taxRateText(taxes.tax(i).rate),
                            yesNo(taxes.tax(i).inclusive != 0)};
    return table({QStringLiteral("№"), QStringLiteral("Название"), QStringLiteral("Ставка"),
                  QStringLiteral("Включенный")},
                 rows);
}

QString limitsTable(const RegisterSettings &s) {
    // The raw limits block is unpacked into the register structure and then converted to editor
    // values. The maximum price, deposit and quantity are printed from the unpacked structure
    // through scaledText with 4, while the other lines come from the converted values.
    _TalvekLimits limits{};
    qv_talvek_unpack_limits(&limits, s.limits.data());
    const LimitsValues values = Ulimits::toValues(limits);
    DeptsEditorData depts;
    depts.fill(s.depts.data(), s.taxes.data());
    // A negative default department index shows as "нет". Otherwise it shows the 1-based index and
    // the department's name.
    const QString defDept = values.defDeptIndex < 0
                                ? QStringLiteral("нет")
                                : QStringLiteral("%1 %2").arg(values.defDeptIndex + 1).arg(depts.deptName(values.defDeptIndex));
    return QStringLiteral("Количество отделов: %1\n").arg(values.maxDept) +
           QStringLiteral("Отдел по умолчанию: %1\n").arg(defDept) +
           QStringLiteral("Максимальная цена: %1\n").arg(scaledText(limits.maxPrice, 4)) +
           QStringLiteral("Максим. внесение: %1\n").arg(scaledText(limits.maxDeposit, 4)) +
           QStringLiteral("Максим. кол-во: %1\n").arg(scaledText(limits.maxQuant, 4)) +
           QStringLiteral("Автоинкассация: %1\n").arg(yesNo(values.autoIncass)) +
           QStringLiteral("Редакт.цены БД: %1\n").arg(yesNo(values.editPrice));
}

QString textsTable(const RegisterSettings &s) {
    _TalvekOrgInfo info{};
    qv_talvek_unpack_orginfo(&info, s.orgInfo.data());
    // Each header and footer block is read as text that ends at its first zero byte, or at
    // TALVEK_TEXT_BLOCK_SIZE bytes.
    auto block = [](const std::array<uint8_t, TALVEK_TEXT_BLOCK_SIZE> &b) {
        return zeroTerminated(reinterpret_cast<const char *>(b.data()), TALVEK_TEXT_BLOCK_SIZE);
    };
    // The INN is read up to 12 bytes and the organization name up to 66 bytes, each ending at its
    // first zero byte.
    return QStringLiteral("ИНН предприятия: %1\n").arg(fromAnsi(zeroTerminated(info.inn, 12))) +
           lines(QStringLiteral("Наименование предприятия:"), zeroTerminated(info.orgName, 66)) +
           lines(QStringLiteral("Заголовок чека:"), block(s.header)) +
           lines(QStringLiteral("Подвал чека:"), block(s.footer));
}

QString networkTable(const RegisterSettings &s) {
    // Uses the backup's network section, so the table and --json show the same four values.
    const QJsonObject net = BackupSections::network(s);
    return QStringLiteral("IP адрес: %1\n").arg(net.value(QStringLiteral("addr")).toString()) +
           QStringLiteral("Маска подсети: %1\n").arg(net.value(QStringLiteral("mask")).toString()) +
           QStringLiteral("Шлюз: %1\n").arg(net.value(QStringLiteral("gate")).toString()) +
           QStringLiteral("Адрес DNS сервера: %1\n").arg(net.value(QStringLiteral("dns")).toString());
}

// Any name not matched falls through to network. This is sound only because prepare has already
// limited m_kind to the six names in kinds().
QJsonValue section(const QString &kind, const RegisterSettings &s) {
    if (kind == QLatin1String("cashiers")) return BackupSections::cashiers(s);
    if (kind == QLatin1String("depts")) return BackupSections::departments(s);
    if (kind == QLatin1String("taxes")) return BackupSections::taxes(s);
    if (kind == QLatin1String("limits")) return BackupSections::limits(s);
    if (kind == QLatin1String("texts")) return BackupSections::texts(s);
    return BackupSections::network(s);
}

// Picks the table the same way section picks the JSON, with network as the fall-through case.
QString tableOf(const QString &kind, const RegisterSettings &s) {
    if (kind == QLatin1String("cashiers")) return cashiersTable(s);
    if (kind == QLatin1String("depts")) return deptsTable(s);
    if (kind == QLatin1String("taxes")) return taxesTable(s);
    if (kind == QLatin1String("limits")) return limitsTable(s);
    if (kind == QLatin1String("texts")) return textsTable(s);
    return networkTable(s);
}

QByteArray jsonText(const QJsonValue &value) {
    // QJsonDocument needs either an array or an object. Any value that is not an array goes
    // through toObject.
    return value.isArray() ? QJsonDocument(value.toArray()).toJson() : QJsonDocument(value.toObject()).toJson();
}

class Show : public Command {
public:
    Show()
        : Command(QStringLiteral("show"),
                  QStringLiteral("Показать настройки ККМ: cashiers (кассиры), depts (отделы), taxes "
                                 "(налоги), limits (ограничения), texts (тексты чека), network (сеть).")) {}

protected:
    QList<QCommandLineOption> options() const override {
        return {QCommandLineOption(QStringLiteral("json"), QStringLiteral("Вывести в формате JSON."))};
    }
    QList<Positional> positionals() const override {
        return {{QStringLiteral("KIND"), QStringLiteral("cashiers|depts|taxes|limits|texts|network"),
                 QStringLiteral("cashiers|depts|taxes|limits|texts|network")}};
    }

    void prepare(const QCommandLineParser &parser) override {
        const QStringList args = parser.positionalArguments();
        if (args.size() != 1)
            throw UsageError(QStringLiteral("Укажите, что показать: cashiers|depts|taxes|limits|texts|network"));
        m_kind = args.first();
        m_records = 0;
        for (const Kind &kind : kinds())
            if (kind.name == m_kind)
                m_records = kind.records;
        if (m_records == 0)
            throw UsageError(QStringLiteral("Неизвестный вид настроек \"%1\"").arg(m_kind));
        m_json = parser.isSet(QStringLiteral("json"));
    }

    RegisterResult runOn(const Target &target, JobContext &job) override {
        RegisterSettings settings;
        // Only the records named by m_records are read. A failed or timed-out read returns before
        // anything is stored, so that register has no entry in m_sections.
        const WatchedSession read = readSettings(target, job, m_records, settings);
        if (!read.outcome.ok() || read.timedOut)
            return {false, read.message(), {}};
        // runOn runs on several fleet threads, and the lock serializes writes to m_sections. Each
        // entry is keyed by job.index so that finish can find the matching targets() entry.
        std::lock_guard<std::mutex> guard(m_lock);
        m_sections[job.index] = section(m_kind, settings);
        QString text = tableOf(m_kind, settings);
        // With several registers, each table is headed by "== label ==" so the stdout blocks can
        // be told apart.
        if (targets().size() > 1)
            text = QStringLiteral("== %1 ==\n").arg(target.label()) + text;
        return {true, QStringLiteral("Загрузка данных завершена"), text.toUtf8()};
    }

    // Without --json, the base class prints each successful register's table in results order.
    // With --json the tables are dropped and only the collected sections are printed.
    void finish(const std::vector<RegisterResult> &results) override {
        if (!m_json) {
            Command::finish(results);
            return;
        }
        if (targets().size() == 1) {
            // With a single register whose read failed there is no entry, so stdout stays empty.
            // The failure is reported by the summary only.
            if (m_sections.contains(0))
                Output::instance().result(jsonText(m_sections.value(0)));
            return;
        }
        QJsonObject all;
        // With several registers, the output is one object keyed by each target's label, and
        // failed registers are absent. QMap iterates by ascending index, so if two targets share a
        // label the later one's section wins.
        for (auto it = m_sections.begin(); it != m_sections.end(); ++it)
            all.insert(targets()[it.key()].label(), it.value());
        Output::instance().result(QJsonDocument(all).toJson());
    }

private:
    QString m_kind;
    unsigned m_records = 0;
    bool m_json = false;
    std::mutex m_lock;
    // Job index to that register's JSON section, filled under m_lock.
    QMap<int, QJsonValue> m_sections;
};

}  // namespace

std::unique_ptr<Command> makeShow() { return std::make_unique<Show>(); }
