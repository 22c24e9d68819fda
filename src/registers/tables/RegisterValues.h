#pragma once
// The register model's values: every register byte and every field of the three chips, the
// device ID, the control lines and the PWM settings, with their defaults. Plain data, so that
// tables, snapshots and a window's register page can hold and check a chip's values without a
// port or a system module behind them.

struct RegisterValues {
    int DEVID = 0x21;
    int TORCH = 2;  // control lines: 1 on, 2 off
    int STROBE = 2;
    int TXMASK = 2;

    // ---- FLZ715 (no chip prefix); register bytes hold 0 until the first load ----
    int VRTIM = 0;
    int VRTIM_VREF = 0;  // 5:4
    int VRTIM_TMR = 15;  // 3:0

    int CURSET = 0;
    int CURSET_CUR = 6;      // 7:4
    int CURSET_TOR_ALC = 1;  // 2:0

    int OUTMOD = 0;
    int OUTMOD_IPCL = 2;     // 7:6
    int OUTMOD_SENS = 1;     // 5
    int OUTMOD_TOR = 1;      // 4
    int OUTMOD_LED_OUT = 0;  // 3
    int OUTMOD_STROBE = 1;   // 2
    int OUTMOD_MOD = 0;      // 1:0

    int FLT_INF = 0;
    int FLT_INF_OV = 0;   // 7, decoded
    int FLT_INF_SC = 0;   // 6, decoded
    int FLT_INF_OT = 0;   // 5, decoded
    int FLT_INF_TO = 0;   // 4, decoded
    int FLT_INF_LED = 1;  // 3, the only bit a load writes
    int FLT_INF_CL = 0;   // 1, decoded

    int INCON = 0;
    int INCON_STROBE = 1;  // 2
    int INCON_TX = 1;      // 1

    // ---- FLZ710; register bytes hold 0 until the first load or decoded answer ----
    int FLZ710_VRTIM = 0;
    int FLZ710_VRTIM_IO2_CFG = 0;  // 7:6
    int FLZ710_VRTIM_IO1_CFG = 0;  // 5:4
    int FLZ710_VRTIM_FL_TIM = 15;  // 3:0

    int FLZ710_CURSET = 0;
    int FLZ710_CURSET_I_FL = 14;  // 7:3
    int FLZ710_CURSET_I_TOR = 3;  // 2:0

    int FLZ710_OUTMOD = 0;
    int FLZ710_OUTMOD_IL_PEAK = 2;    // 7:6
    int FLZ710_OUTMOD_STR_LV = 1;     // 5
    int FLZ710_OUTMOD_FREQ_FB = 0;    // 4
    int FLZ710_OUTMOD_OUTPUT_EN = 0;  // 3
    int FLZ710_OUTMOD_STR_MODE = 1;   // 2
    int FLZ710_OUTMOD_LED_MOD = 0;    // 1:0

    int FLZ710_FLT_INF = 0;  // read only; the window clears it to resume polling
    int FLZ710_FLT_INF_FL_OVP = 0;  // 7
    int FLZ710_FLT_INF_FL_SC = 0;   // 6
    int FLZ710_FLT_INF_FL_OT = 0;   // 5
    int FLZ710_FLT_INF_FL_TO = 0;   // 4
    int FLZ710_FLT_INF_FL_TX1 = 0;  // 3
    int FLZ710_FLT_INF_FL_IO2 = 0;  // 2
    int FLZ710_FLT_INF_FL_IL = 0;   // 1
    int FLZ710_FLT_INF_FL_IDC = 0;  // 0

    int FLZ710_INCON = 0;
    int FLZ710_INCON_I_TX2 = 6;  // 7:4
    int FLZ710_INCON_I_TX1 = 6;  // 3:0

    int FLZ710_AD_MOD = 0;
    int FLZ710_AD_MOD_DYN_OVP = 0;   // 7
    int FLZ710_AD_MOD_SW_LO = 0;     // 6
    int FLZ710_AD_MOD_STR_POL = 1;   // 5
    int FLZ710_AD_MOD_I_ILED = 0;    // 4:3
    int FLZ710_AD_MOD_IL_DC = 2;     // 2:1
    int FLZ710_AD_MOD_IL_DC_EN = 0;  // 0

    int FLZ710_AD_ADC = 0;
    int FLZ710_AD_ADC_FL_VB_LO = 0;  // 6, from decoded answers
    int FLZ710_AD_ADC_ADC_VAL = 0;   // 5:2, from decoded answers
    int FLZ710_AD_ADC_ADC_EN = 0;    // 1:0

    int FLZ710_LOBAT_EN = 0;
    int FLZ710_LOBAT_EN_CL_SOFT = 1;   // 7
    int FLZ710_LOBAT_EN_I_VB_LO = 10;  // 6:3, from decoded answers
    int FLZ710_LOBAT_EN_V_VB_LO = 0;   // 2:0

    // ---- FLZ720; register bytes start at what their field defaults pack to ----
    int FLZ720_OUTMOD = 0xB8;
    int FLZ720_OUTMOD_IL_PEAK = 2;  // 7:6
    int FLZ720_OUTMOD_STR_LV = 1;   // 5
    int FLZ720_OUTMOD_STR_MOD = 1;  // 4
    int FLZ720_OUTMOD_STR_POL = 1;  // 3
    int FLZ720_OUTMOD_LED_MOD = 0;  // 2:0

    int FLZ720_GPTIM = 0x4F;
    int FLZ720_GPTIM_LED_SD = 0;   // 7
    int FLZ720_GPTIM_TEST_SR = 1;  // 6
    int FLZ720_GPTIM_IO_CFG = 0;   // 5:4
    int FLZ720_GPTIM_FL_TIM = 15;  // 3:0

    int FLZ720_AD_MOD = 0x88;
    int FLZ720_AD_MOD_CL_SOFT = 1;   // 7
    int FLZ720_AD_MOD_DYN_OVP = 0;   // 6
    int FLZ720_AD_MOD_SW_LO = 0;     // 5
    int FLZ720_AD_MOD_FREQ_FB = 0;   // 4
    int FLZ720_AD_MOD_IL_DC = 4;     // 3:1
    int FLZ720_AD_MOD_IL_DC_EN = 0;  // 0

    int FLZ720_LOBAT_EN = 0x18;
    int FLZ720_LOBAT_EN_V_BATT_WINDOW = 3;  // 4:3
    int FLZ720_LOBAT_EN_V_VB_LO = 0;        // 2:0

    int FLZ720_LOBAT_CUR = 40;
    int FLZ720_LOBAT_CUR_I_VB_LO = 40;  // 5:0
    int FLZ720_LED1_FL = 40;
    int FLZ720_LED1_FL_I_FL1 = 40;  // 5:0
    int FLZ720_LED1_TX = 20;
    int FLZ720_LED1_TX_I_TX1 = 20;  // 5:0
    int FLZ720_LED1_TA = 4;
    int FLZ720_LED1_TA_I_TOR1 = 4;  // 4:0
    int FLZ720_LED2_FL = 40;
    int FLZ720_LED2_FL_I_FL2 = 40;  // 5:0
    int FLZ720_LED2_TX = 20;
    int FLZ720_LED2_TX_I_TX2 = 20;  // 5:0
    int FLZ720_LED2_TA = 4;
    int FLZ720_LED2_TA_I_TOR2 = 4;  // 4:0

    int FLZ720_FLT_INF = 0;  // the window clears it to resume polling
    int FLZ720_FLT_INF_FL_OVP = 0;    // 7
    int FLZ720_FLT_INF_FL_SC = 0;     // 6
    int FLZ720_FLT_INF_FL_OT = 0;     // 5
    int FLZ720_FLT_INF_FL_TO = 0;     // 4
    int FLZ720_FLT_INF_FL_TX = 0;     // 3
    int FLZ720_FLT_INF_FL_VB_LO = 0;  // 2
    int FLZ720_FLT_INF_FL_IL = 0;     // 1
    int FLZ720_FLT_INF_FL_IDC = 0;    // 0

    int FLZ720_LED1_RBCK = 0;  // read only
    int FLZ720_LED1_RBCK_FL_I_FL1 = 0;  // 5:0
    int FLZ720_LED2_RBCK = 0;  // read only
    int FLZ720_LED2_RBCK_FL_I_FL2 = 0;  // 5:0

    int FLZ720_LED_EN = 0;
    int FLZ720_LED_EN_LED2_EN = 0;  // 1
    int FLZ720_LED_EN_LED1_EN = 0;  // 0

    int FLZ720_PWM_EN = 0;                // 1 enable, 2 disable
    int FLZ720_PWM_GPIO2_FREQ = 31;       // Hz, 31..255
    int FLZ720_PWM_STROBE_FREQ = 31;      // Hz, 31..255
    int FLZ720_PWM_GPIO2_DUTYCYCLE = 1;   // duty as a byte: percent * 255 / 100
    int FLZ720_PWM_STROBE_DUTYCYCLE = 1;  // duty as a byte
};
