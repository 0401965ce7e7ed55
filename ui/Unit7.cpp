#include "Unit7.h"

Form7::Form7(QWidget *parent)
    : QDialog(parent)
{
}

void Form7::FormCreate()
{
}
