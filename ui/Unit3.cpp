#include "Unit3.h"

Form3::Form3(QWidget *parent)
    : QWidget(parent)
{
}

void Form3::FormCreate()
{
}
