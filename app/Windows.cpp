#include "app/Windows.h"

Windows &windows()
{
    static Windows all;
    return all;
}
