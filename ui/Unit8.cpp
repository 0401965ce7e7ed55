#include "Unit8.h"

Form8::Form8(QWidget *parent)
    : QWidget(parent)
{
}

void Form8::FormCreate()
{
}
