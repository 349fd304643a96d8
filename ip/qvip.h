/* libqvip: TCP client connections by handle, each with a receiver thread,
 * and a request/reply exchange with a time-out. Errors are Windows Sockets
 * error numbers (10061 refused, 10060 timed out, 10054 reset, 11001 host not found). */
#ifndef QVIP_H
#define QVIP_H

#include <stdint.h>
#include "qvutils.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque connection handle; never null from qv_ip_open. */
typedef struct IpClient *QV_IP;

#define QV_IP_WAIT_FOREVER 0xFFFFFFFFu

/* Connects; success when qv_ip_getlasterror() is 0. Close the handle in every case. */
QV_API QV_IP qv_ip_open(const char *address, uint16_t port);
QV_API void qv_ip_close(QV_IP ip);
QV_API int32_t qv_ip_setbuffersize(QV_IP ip, int32_t size);
QV_API int32_t qv_ip_getbuffersize(QV_IP ip);
QV_API int32_t qv_ip_getlasterror(QV_IP ip);
QV_API int32_t qv_ip_send(QV_IP ip, const uint8_t *data, uint32_t length);
QV_API int32_t qv_ip_recv(QV_IP ip, uint8_t *dest, uint32_t length);
/* Sends the request and returns the bytes the first piece of the reply brought
 * (0 when nothing came within timeout_ms; QV_IP_WAIT_FOREVER waits without limit,
 * but never past the loss of the connection). */
QV_API int32_t qv_ip_sendrecv(QV_IP ip, const uint8_t *data, uint32_t length,
                              uint8_t *dest, uint32_t dest_length, uint32_t timeout_ms);
/* Any thread, any time: the waiting exchange and every later one on ip return 0 at once; closed/null ip: nothing. */
QV_API void qv_ip_interrupt(QV_IP ip);

#ifdef __cplusplus
}
#endif

#endif
