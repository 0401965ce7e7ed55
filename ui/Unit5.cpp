#include "Unit5.h"

Form5::Form5(QWidget *parent)
    : QWidget(parent)
{
}

void Form5::FormCreate()
{
}
