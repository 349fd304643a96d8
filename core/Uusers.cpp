/*
 * Keeps the eight cashier records of the first block plus the auto-start number. fill() unpacks
 * them, the accessors read them back as text and flags, apply() edits one record in place and
 * pack() writes the block back.
 */
#include "Uusers.h"

#include "Ucodepage.h"
#include "Urecordname.h"
#include "Utextlines.h"
#include "qvtalvek.h"

void UserList::fill(const uint8_t *users, const uint8_t *config) {
    m_autoStart = config[0];
    for (int i = 0; i < Count; ++i)
        qv_talvek_unpack_user(&m_users[static_cast<size_t>(i)], users + TALVEK_USER_SIZE * i);
}

QString UserList::name(int i) const {
    return fromAnsi(record(i).name, sizeof record(i).name);
}

QString UserList::barcode(int i) const {
    return fromAnsi(record(i).barcode, sizeof record(i).barcode);
}

bool UserList::isActive(int i) const { return (record(i).flags & TALVEK_USER_ACTIVE) != 0; }

// A cashier is the auto-start one when its record number equals the number taken from config byte
// 0.
bool UserList::isAutoStart(int i) const { return record(i).number == m_autoStart; }

QString UserList::marker(int i) const {
    QString text;
    if (isActive(i))
        text += QLatin1Char('A');
    if (isAutoStart(i))
        text += QLatin1Char('S');
    return text;
}

UserList::ApplyResult UserList::apply(int i, const UserEdit &edit) {
    const QString name = trimBlanks(edit.name);
    if (name.isEmpty())
        return ApplyResult::EmptyName;
    // Both checks come before any store, so a refused edit leaves the record untouched.
    if (edit.passwordOpen && trimBlanks(edit.password).isEmpty())
        return ApplyResult::EmptyPassword;

    _TalvekUser &user = m_users.at(static_cast<size_t>(i));
    storeRecordName(user.name, sizeof user.name, NameMax, name);
    storeRecordName(user.barcode, sizeof user.barcode, BarcodeMax, trimBlanks(edit.barcode));
    // Only the active bit changes; the record's other flag bits keep their values.
    if (edit.active)
        user.flags = static_cast<uint8_t>(user.flags | TALVEK_USER_ACTIVE);
    else
        user.flags = static_cast<uint8_t>(user.flags & ~TALVEK_USER_ACTIVE);
    // An unticked box leaves m_autoStart as it was, even when it named this cashier.
    if (edit.autoStart)
        m_autoStart = user.number;
    return ApplyResult::Applied;
}

int32_t UserList::pack(uint8_t *users) const {
    for (int i = 0; i < Count; ++i) {
        const int32_t result =
            qv_talvek_pack_user(users + TALVEK_USER_SIZE * i, &m_users[static_cast<size_t>(i)]);
        if (result != 0)
            return result;
    }
    return 0;
}
