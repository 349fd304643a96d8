/*
 * Reads or writes a chosen subset of a register's settings records over an open session. The
 * record calls are chained through a small Steps helper that stops at the first non-zero result
 * and fires the heartbeat after each success, and operator== compares all nine raw records byte
 * for byte.
 */
#include "Usettingsio.h"

bool RegisterSettings::operator==(const RegisterSettings &o) const {
    return users == o.users && userConfig == o.userConfig && depts == o.depts &&
           taxes == o.taxes && limits == o.limits && orgInfo == o.orgInfo &&
           header == o.header && footer == o.footer && network == o.network;
}

namespace SettingsIo {
namespace {

// Runs the calls in order until one fails, beating after each reply.
class Steps {
public:
    explicit Steps(const Beat &beat) : m_beat(beat) {}
    // A call is skipped when its kind was not asked for or an earlier call already failed, and the
    // beat fires only for a call that returned 0. Example: kinds = Taxes | Texts (20) runs the
    // taxes read, then org info, header and footer; if the header read fails, its result is kept
    // and the footer read never runs.
    Steps &operator()(bool wanted, const std::function<int32_t()> &call) {
        if (m_result != 0 || !wanted)
            return *this;
        m_result = call();
        if (m_result == 0 && m_beat)
            m_beat();
        return *this;
    }
    int32_t result() const { return m_result; }

private:
    // Held by reference, so the Beat passed to read() or write() must outlive the Steps built from
    // it; the stack order in those functions ensures this.
    const Beat &m_beat;
    int32_t m_result = 0;
};

}  // namespace

int32_t read(QV_TALVEK s, unsigned kinds, RegisterSettings &out, QString &failFormat,
             const Beat &beat) {
    // Set before any call, so the caller gets the format even when every read succeeds and the
    // result is 0.
    failFormat = QStringLiteral("Ошибка загрузки данных %d");
    Steps steps(beat);
    steps(kinds & Cashiers, [&] { return qv_talvek_read_users(s, out.users.data()); })
         (kinds & Cashiers, [&] { return qv_talvek_read_usercfg(s, out.userConfig.data()); })
         (kinds & Depts, [&] { return qv_talvek_read_depts(s, out.depts.data()); })
         (kinds & Taxes, [&] { return qv_talvek_read_taxes(s, out.taxes.data()); })
         (kinds & Limits, [&] { return qv_talvek_read_limits(s, out.limits.data()); })
         (kinds & Texts, [&] { return qv_talvek_read_orginfo(s, out.orgInfo.data()); })
         (kinds & Texts, [&] { return qv_talvek_read_header(s, out.header.data()); })
         (kinds & Texts, [&] { return qv_talvek_read_footer(s, out.footer.data()); })
         (kinds & Network, [&] { return qv_talvek_read_network(s, out.network.data()); });
    return steps.result();
}

int32_t write(QV_TALVEK s, unsigned kinds, const RegisterSettings &in, QString &failFormat,
              const Beat &beat) {
    failFormat = QStringLiteral("Ошибка выгрузки данных %d");
    Steps steps(beat);
    steps(kinds & Cashiers, [&] { return qv_talvek_write_users(s, in.users.data()); })
         (kinds & Cashiers, [&] { return qv_talvek_write_usercfg(s, in.userConfig.data()); })
         (kinds & Depts, [&] { return qv_talvek_write_depts(s, in.depts.data()); })
         (kinds & Taxes, [&] { return qv_talvek_write_taxes(s, in.taxes.data()); })
         (kinds & Limits, [&] { return qv_talvek_write_limits(s, in.limits.data()); })
         (kinds & Texts, [&] { return qv_talvek_write_orginfo(s, in.orgInfo.data()); })
         (kinds & Texts, [&] { return qv_talvek_write_header(s, in.header.data()); })
         (kinds & Texts, [&] { return qv_talvek_write_footer(s, in.footer.data()); })
         (kinds & Network, [&] { return qv_talvek_write_network(s, in.network.data()); });
    return steps.result();
}

}  // namespace SettingsIo
