#include "Unit1.h"

Form1::Form1(QWidget *parent)
    : QWidget(parent)
{
}

void Form1::FormCreate()
{
}
