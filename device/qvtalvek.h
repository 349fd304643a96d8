/* libqvtalvek: the register's protocol. Device sessions, CRC-checked frames,
 * the block memory and the packing of every record kind.
 * Results: 0 success (also for a null session or a null/zero argument),
 * -1 wrong block count, -2 no acceptable reply, -3 area absent, -4 out of range. */
#ifndef QVTALVEK_H
#define QVTALVEK_H

#include <stdint.h>
#include "qvutils.h"
#include "Talvek_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque session handle; never null from qv_talvek_open. */
typedef struct Device *QV_TALVEK;

/* Sessions */
QV_API QV_TALVEK qv_talvek_open(const char *address, uint16_t port);
QV_API void qv_talvek_close(QV_TALVEK dev);
QV_API int32_t qv_talvek_getlasterror(QV_TALVEK dev);
/* Any thread, any time: the waiting exchange and every later one on dev give -2 at once; closed/null dev: nothing. */
QV_API void qv_talvek_interrupt(QV_TALVEK dev);

/* Goods: 64-byte packed records, slot i = record i % 4 of goods block i / 4. */
QV_API int32_t qv_talvek_read_goods(QV_TALVEK dev, uint8_t *dest, uint16_t first, uint16_t count);
QV_API int32_t qv_talvek_write_goods(QV_TALVEK dev, const uint8_t *src, uint16_t first, uint16_t count);
QV_API int32_t qv_talvek_erase_goods(QV_TALVEK dev);
QV_API int32_t qv_talvek_pack_goods(uint8_t *packed, const _TalvekGoods *goods);
QV_API int32_t qv_talvek_unpack_goods(_TalvekGoods *goods, const uint8_t *packed);

/* Departments (256 bytes), taxes (120), limits (38) */
QV_API int32_t qv_talvek_read_depts(QV_TALVEK dev, uint8_t *buf);
QV_API int32_t qv_talvek_write_depts(QV_TALVEK dev, const uint8_t *buf);
QV_API int32_t qv_talvek_read_taxes(QV_TALVEK dev, uint8_t *buf);
QV_API int32_t qv_talvek_write_taxes(QV_TALVEK dev, const uint8_t *buf);
QV_API int32_t qv_talvek_read_limits(QV_TALVEK dev, uint8_t *buf);
QV_API int32_t qv_talvek_write_limits(QV_TALVEK dev, const uint8_t *buf);
QV_API int32_t qv_talvek_pack_dept(uint8_t *packed, const _TalvekDept *dept);
QV_API int32_t qv_talvek_unpack_dept(_TalvekDept *dept, const uint8_t *packed);
QV_API int32_t qv_talvek_pack_tax(uint8_t *packed, const _TalvekTax *tax);
QV_API int32_t qv_talvek_unpack_tax(_TalvekTax *tax, const uint8_t *packed);
QV_API int32_t qv_talvek_pack_limits(uint8_t *packed, const _TalvekLimits *limits);
QV_API int32_t qv_talvek_unpack_limits(_TalvekLimits *limits, const uint8_t *packed);

/* Cashiers (512), cashier configuration (2), org info, header, footer (256 each), network (16) */
QV_API int32_t qv_talvek_read_users(QV_TALVEK dev, uint8_t *buf);
QV_API int32_t qv_talvek_write_users(QV_TALVEK dev, const uint8_t *buf);
QV_API int32_t qv_talvek_pack_user(uint8_t *packed, const _TalvekUser *user);
QV_API int32_t qv_talvek_unpack_user(_TalvekUser *user, const uint8_t *packed);
QV_API int32_t qv_talvek_read_usercfg(QV_TALVEK dev, uint8_t *buf);
QV_API int32_t qv_talvek_write_usercfg(QV_TALVEK dev, const uint8_t *buf);
QV_API int32_t qv_talvek_read_orginfo(QV_TALVEK dev, uint8_t *buf);
QV_API int32_t qv_talvek_write_orginfo(QV_TALVEK dev, const uint8_t *buf);
QV_API int32_t qv_talvek_pack_orginfo(uint8_t *block, const _TalvekOrgInfo *info);
QV_API int32_t qv_talvek_unpack_orginfo(_TalvekOrgInfo *info, const uint8_t *block);
QV_API int32_t qv_talvek_read_header(QV_TALVEK dev, uint8_t *buf);
QV_API int32_t qv_talvek_write_header(QV_TALVEK dev, const uint8_t *buf);
QV_API int32_t qv_talvek_read_footer(QV_TALVEK dev, uint8_t *buf);
QV_API int32_t qv_talvek_write_footer(QV_TALVEK dev, const uint8_t *buf);
QV_API int32_t qv_talvek_read_network(QV_TALVEK dev, uint8_t *buf);
QV_API int32_t qv_talvek_write_network(QV_TALVEK dev, const uint8_t *buf);
QV_API int32_t qv_talvek_pack_network(uint8_t *packed, const _TalvekNetwork *net);
QV_API int32_t qv_talvek_unpack_network(_TalvekNetwork *net, const uint8_t *packed);

/* Keyboard and service commands (wait for the reply without a time limit) */
QV_API int32_t qv_talvek_send_key(QV_TALVEK dev, int32_t key);
QV_API int32_t qv_talvek_send_string(QV_TALVEK dev, const uint8_t *text, int32_t length);
QV_API int32_t qv_talvek_set_sync(QV_TALVEK dev, int32_t value);
QV_API int32_t qv_talvek_get_sync(QV_TALVEK dev, int32_t *value);
QV_API int32_t qv_talvek_get_keylog(QV_TALVEK dev, uint8_t *buf);

#ifdef __cplusplus
}
#endif

#endif
