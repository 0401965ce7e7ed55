#include "WindowSet.h"

#include "Fonts.h"
#include "Guard.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "Unit8.h"
#include "Unit9.h"
#include "Windows.h"

namespace WindowSet {
namespace {

template <typename Form>
Form *createForm()
{
    auto *form = new Form;
    Guard::guarded([form] { form->FormCreate(); });
    return form;
}

} // namespace

void create()
{
    Fonts::installSubstitutes();
    Windows &all = windows();
    all.form1 = createForm<Form1>();
    all.form2 = createForm<Form2>();
    all.form3 = createForm<Form3>();
    all.form4 = createForm<Form4>();
    all.form5 = createForm<Form5>();
    all.form6 = createForm<Form6>();
    all.form7 = createForm<Form7>();
    all.form8 = createForm<Form8>();
    all.form9 = createForm<Form9>();
    QObject::connect(all.form5, &Form5::conclusionRequested, all.form6, &Form6::showConclusion);
}

void destroy()
{
    Windows &all = windows();
    delete all.form9;
    delete all.form8;
    delete all.form7;
    delete all.form6;
    delete all.form5;
    delete all.form4;
    delete all.form3;
    delete all.form2;
    delete all.form1;
    all = Windows{};
}

} // namespace WindowSet
