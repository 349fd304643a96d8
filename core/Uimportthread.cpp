#include "Uimportthread.h"

#include <algorithm>
#include <vector>

void ImportThread::exchange() {
    std::vector<uint8_t> buffer(m_sliceSize);
    for (;;) {
        const uint32_t free = qv_buf_getfree(m_queue);
        if (free < TALVEK_GOODS_SIZE)
            break;
        const uint32_t n = std::min(free, m_sliceSize);
        const uint32_t count = n / TALVEK_GOODS_SIZE;
        if (count == 0)
            break;  // a slice smaller than one record would never advance
        m_lastResult = qv_talvek_read_goods(m_session, buffer.data(),
                                            static_cast<uint16_t>(m_recordCounter),
                                            static_cast<uint16_t>(count));
        if (m_lastResult != 0)
            break;
        // Whole records only: a slice that is not a multiple of 64 must not
        // leave a partial record in the queue.
        qv_buf_add(m_queue, buffer.data(), count * TALVEK_GOODS_SIZE);
        m_recordCounter += count;
        m_cancel = notifyProgress(m_recordCounter);
        if (m_cancel || m_recordCounter >= FullCount)
            break;
    }
}
