#include "shell/TipManage.h"

std::string TipManage::TipA() {
    return "\t本题为有1题单选题，共4个选项，1个正确答案。正式考试规定，听力部分只能听1遍。\n"
           "\t本模式下，在作出选择后，将显示【听力原文】【正确答案】【答案解析】";
}

std::string TipManage::TipB() {
    return "\t本题有2或3题单选题，每题4个选项，每题只有1个正确答案。正式考试规定，听力部分只能听2遍。\n"
           "\t本模式下，在所有题都作出选择后，将显示【听力原文】【正确答案】【答案解析】";
}

std::string TipManage::TipC() {
    return "\t本题共有5个填空题。正式考试规定听力部分只能听2遍。\n"
           "\t本模式下，点击提交后，将显示【听力原文】【正确答案】【答案解析】";
}
