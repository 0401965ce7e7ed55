#include "Unit9.h"

Form9::Form9(QWidget *parent)
    : QWidget(parent)
{
}

void Form9::FormCreate()
{
}
