#include "Unit4.h"

Form4::Form4(QWidget *parent)
    : QDialog(parent)
{
}

void Form4::FormCreate()
{
}
