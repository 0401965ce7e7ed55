#include "Unit6.h"

Form6::Form6(QWidget *parent)
    : QWidget(parent)
{
}

void Form6::FormCreate()
{
}
