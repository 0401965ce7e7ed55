#include "Unit2.h"

Form2::Form2(QWidget *parent)
    : QWidget(parent)
{
}

void Form2::FormCreate()
{
}
