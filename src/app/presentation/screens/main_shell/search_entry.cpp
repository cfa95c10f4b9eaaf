#include "presentation/screens/main_shell/search_entry.h"

#include "application/navigation/navigation_controller.h"
#include "application/search/search_controller.h"
#include "core/utils/detached_task.h"
#include "domain/services/i_camera_service.h"

namespace kavren {

void enterSearch(PhotoSearchController& search, NavigationController& navigation)
{
    search.setMode(SearchMode::camera);
    if (search.step() == SearchStep::capture) {
        if (!search.cameraService().isInitialized() && !search.isCameraInitializing())
            startDetached(search.initCamera());
    } else {
        search.backToCapture();
    }
    navigation.navigateTo(AppView::search);
}

} // namespace kavren
