/* Unpacked register records, shared by libqvtalvek and the utility.
 * Plain C structs with natural alignment; fields in the register's order. */
#ifndef TALVEK_TYPES_H
#define TALVEK_TYPES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes of libqvtalvek. */
enum {
    QV_TALVEK_OK = 0,
    QV_TALVEK_BAD_COUNT = -1,   /* a block read reply announced another block count */
    QV_TALVEK_NO_REPLY = -2,    /* no acceptable reply */
    QV_TALVEK_NO_AREA = -3,     /* the register has no such area */
    QV_TALVEK_OUT_OF_RANGE = -4 /* request past the goods area, or intcode > 99999 */
};

/* Sizes of the register's packed forms. */
#define TALVEK_BLOCK_SIZE 256
#define TALVEK_GOODS_SIZE 64
#define TALVEK_DEPT_SIZE 16
#define TALVEK_DEPTS_SIZE 256
#define TALVEK_TAX_SIZE 24
#define TALVEK_TAXES_SIZE 120
#define TALVEK_LIMITS_SIZE 38
#define TALVEK_USER_SIZE 32
#define TALVEK_USERS_SIZE 512
#define TALVEK_USERCFG_SIZE 2
#define TALVEK_TEXT_BLOCK_SIZE 256
#define TALVEK_NETWORK_SIZE 16
#define TALVEK_KEYLOG_SIZE 2000

typedef struct _TalvekGoods {
    uint16_t number;   /* 0 and 0xFFFF: empty slot */
    uint32_t intcode;  /* 0 .. 99999 */
    char name[32];     /* zero-terminated, at most 31 bytes */
    char barcode[14];  /* digits, zero-terminated */
    uint8_t dept;
    double price;      /* currency units */
} _TalvekGoods;

typedef struct _TalvekDept {
    uint8_t attr;      /* carried unchanged */
    char name[13];     /* at most 12 bytes of text */
    uint8_t tax;       /* 1..5, 0 = none */
    uint8_t digits;
} _TalvekDept;

typedef struct _TalvekTax {
    uint8_t attr;      /* carried unchanged */
    char name[21];     /* at most 19 bytes of text from unpack */
    uint16_t rate;     /* hundredths of a percent */
    uint8_t inclusive; /* 1 = included in the price */
} _TalvekTax;

typedef struct _TalvekLimits {
    uint8_t maxDept;
    uint8_t defDept;     /* 1-based, 0 = none */
    uint64_t maxPrice;   /* value x 10000 */
    uint64_t maxDeposit; /* value x 10000 */
    uint64_t maxQuant;   /* value x 10000 */
    uint32_t flags;      /* bit 0 autoIncass, bit 1 editPrice */
} _TalvekLimits;

#define TALVEK_LIMIT_AUTOINCASS 0x1u
#define TALVEK_LIMIT_EDITPRICE 0x2u

typedef struct _TalvekUser {
    uint8_t number;    /* 0 (and 0xFF): empty slot */
    uint8_t attr;      /* carried unchanged */
    char barcode[14];  /* up to 12 digits and a check digit, zero-terminated */
    uint8_t flags;     /* bit 2 (4): active */
    char name[15];     /* at most 14 bytes of text */
    uint32_t extra;    /* carried unchanged */
} _TalvekUser;

#define TALVEK_USER_ACTIVE 0x04u

typedef struct _TalvekOrgInfo {
    char inn[13];      /* 12 bytes of text and a terminator */
    char orgName[67];  /* 66 bytes of text (lines split by LF) and a terminator */
} _TalvekOrgInfo;

/* Addresses in network order: the first octet of the dotted form first in memory. */
typedef struct _TalvekNetwork {
    uint32_t addr;
    uint32_t mask;
    uint32_t gate;
    uint32_t dns;
} _TalvekNetwork;

#ifdef __cplusplus
}
#define TALVEK_STATIC_ASSERT static_assert
#else
#define TALVEK_STATIC_ASSERT _Static_assert
#endif

TALVEK_STATIC_ASSERT(sizeof(_TalvekGoods) == 64, "_TalvekGoods is 64 bytes");
TALVEK_STATIC_ASSERT(sizeof(_TalvekDept) == 16, "_TalvekDept is 16 bytes");
TALVEK_STATIC_ASSERT(sizeof(_TalvekTax) == 26, "_TalvekTax is 26 bytes");
TALVEK_STATIC_ASSERT(sizeof(_TalvekLimits) == 40, "_TalvekLimits is 40 bytes");
TALVEK_STATIC_ASSERT(sizeof(_TalvekUser) == 36, "_TalvekUser is 36 bytes");
TALVEK_STATIC_ASSERT(sizeof(_TalvekOrgInfo) == 80, "the org info record is 80 bytes");
TALVEK_STATIC_ASSERT(sizeof(_TalvekNetwork) == 16, "the network record is 16 bytes");

#endif
