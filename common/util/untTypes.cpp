/*
 * Maps a flag to the bracketed yes or no text through GetRes.
 */
#include "untTypes.h"

#include "LangUtils.h"

QString BoolToYesNo(bool value)
{
    return value ? GetRes("[да]") : GetRes("[нет]");
}
