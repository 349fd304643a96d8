// The upload worker: erases the register's goods area once and writes the
// queued packed records from record 0 upward.
#pragma once

#include "Uworker.h"

class ExportThread : public TransferWorker {
public:
    ~ExportThread() override { join(); }

protected:
    void exchange() override;
};
