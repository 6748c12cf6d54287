#include "l10n/pos_strings_data.h"

namespace {

const PosStringRow kRows[] = {
    {"login.connectionError",
     "تعذّر الاتصال بخادم فيلمورا.\nتحقق من اتصال الإنترنت وحاول مرة أخرى.",
     "پەیوەندی بە سێرڤەری ڤێلمۆرا نەکرا.\nپەیوەندی ئینتەرنێت بپشکنە و دووبارە هەوڵبدەرەوە.",
     "Could not reach Velmora server.\nCheck your internet and try again.",
     "اتصال به سرور Velmorio ممکن نیست. \nاتصال اینترنت خود را بررسی کنید و دوباره امتحان کنید.",
     "Velmora sunucusuna bağlanılamadı.\nİnternet bağlantınızı kontrol edin."},
};

} // namespace

PosStringTable posStringRows()
{
    return {kRows, sizeof(kRows) / sizeof(kRows[0])};
}
