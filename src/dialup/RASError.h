#pragma once

#include "RasShared.h"

#include <QString>

#include <cstdint>
#include <memory>

// The last error of the dial-up classes; it has no state of its own.
class RASError {
public:
    explicit RASError(std::shared_ptr<RasShared> shared);

    int32_t ErrorNumber() const;
    QString Description() const;
    void Clear();

private:
    std::shared_ptr<RasShared> m_shared;
};
