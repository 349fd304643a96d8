/* libqvutils: byte ring buffers by handle and the wire CRC-32. */
#ifndef QVUTILS_H
#define QVUTILS_H

#include <stdint.h>

#if defined(QV_BUILDING_LIBRARY)
#define QV_API __attribute__((visibility("default")))
#else
#define QV_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque ring buffer handle; 0 means failure. */
typedef struct Buffer *QV_BUF;

/* mode 1: an add takes only what fits; mode 2: an add drops the oldest bytes. */
QV_API QV_BUF qv_buf_open(uint8_t mode, uint32_t size);
QV_API void qv_buf_close(QV_BUF buf);
QV_API uint32_t qv_buf_setsize(QV_BUF buf, uint32_t size);
QV_API uint32_t qv_buf_getused(QV_BUF buf);
QV_API uint32_t qv_buf_getfree(QV_BUF buf);
/* Copies the oldest min(length, used) bytes; drops them when remove != 0. */
QV_API uint32_t qv_buf_get(QV_BUF buf, uint8_t *dest, uint32_t length, uint8_t remove);
QV_API uint32_t qv_buf_discard(QV_BUF buf, uint32_t count);
QV_API uint32_t qv_buf_add(QV_BUF buf, const uint8_t *src, uint32_t length);

/* CRC-32 (ISO-HDLC / IEEE 802.3): "123456789" gives 0xCBF43926. */
QV_API uint32_t qv_crc32(const uint8_t *data, uint32_t length);

#ifdef __cplusplus
}
#endif

#endif
