#include "common/ServiceSettings.h"

ServiceSettings& liveSettings() {
    static ServiceSettings settings;
    return settings;
}
