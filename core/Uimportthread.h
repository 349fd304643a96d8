// The download worker: reads packed goods records from the register in
// slices and appends them to the transfer queue.
#pragma once

#include "Uworker.h"

class ImportThread : public TransferWorker {
public:
    ~ImportThread() override { join(); }

protected:
    void exchange() override;
};
