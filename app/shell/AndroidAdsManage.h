// Asks the Java host activity to show or hide its advertising banner.
#pragma once

class AndroidAdsManage {
public:
    virtual ~AndroidAdsManage() = default;
    static void showBanner();
    static void hideBanner();
};
