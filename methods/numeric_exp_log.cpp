// The tables of the exponential and logarithm kernels, and their accurate versions in
// triple-double (see numeric_exp_log.h).
#include "methods/numeric_exp_log.h"

namespace korrin::numeric {

// Row j is 2^(j/32), from 1 at j = 0 to just under 2 at j = 31; row 16, for example, is the square
// root of 2. The parts are signed: where a head is rounded up the next part is negative, so a row
// has to be read as the sum of its three parts. AccurateExp indexes this table with the low five
// bits of its step count, so the number of rows and their order are part of its arithmetic.
constexpr TripleDouble kExp2Table[32] = {
    {0x1p+0, 0x0p+0, 0x0p+0},
    {0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55, 0x1.05ff94f8d257ep-110},
    {0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54, -0x1.67c9bd6ebf74cp-108},
    {0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54, 0x1.9d58b988f562dp-109},
    {0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55, 0x1.4f2406aa13ffp-109},
    {0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54, 0x1.ea62d0881b918p-110},
    {0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54, -0x1.4d89f9af532ep-109},
    {0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55, 0x1.de5448560469p-111},
    {0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55, 0x1.7b7b2f09cd0d9p-110},
    {0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54, 0x1.87e3e12516bfap-108},
    {0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55, -0x1.808ba68fa8fb7p-109},
    {0x1.44e086061892dp+0, 0x1.89b7a04ef80dp-59, -0x1.0ac312de3d922p-114},
    {0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56, 0x1.c06c7745c2b39p-113},
    {0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55, 0x1.fa733951f214cp-111},
    {0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54, -0x1.744ee506fdafep-109},
    {0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54, 0x1.5d8e757cfb991p-111},
    {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54, 0x1.57d3e3adec175p-108},
    {0x1.71f75e8ec5f74p+0, -0x1.16e4786887a99p-55, -0x1.269796953a4c3p-109},
    {0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55, -0x1.4217a932d10d4p-113},
    {0x1.82589994cce13p+0, -0x1.d4c1dd41532d8p-54, 0x1.0f6ad65cbbac1p-112},
    {0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54, -0x1.30644a7836333p-110},
    {0x1.93737b0cdc5e5p+0, -0x1.75fc781b57ebcp-57, 0x1.697e257ac0db2p-111},
    {0x1.9c49182a3f09p+0, 0x1.c7c46b071f2bep-56, 0x1.6376b7943085cp-110},
    {0x1.a5503b23e255dp+0, -0x1.d2f6edb8d41e1p-54, -0x1.bfd7adfd63f48p-111},
    {0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54, 0x1.a7fbc3ae675eap-108},
    {0x1.b7f76f2fb5e47p+0, -0x1.5584f7e54ac3bp-56, 0x1.aa64481e1ab72p-111},
    {0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55, 0x1.99e51125928dap-110},
    {0x1.cb720dcef9069p+0, 0x1.503cbd1e949dbp-56, 0x1.d8765566b032ep-110},
    {0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55, -0x1.ab053b05531fcp-111},
    {0x1.dfc97337b9b5fp+0, -0x1.1a5cd4f184b5cp-54, 0x1.b7225a944efd6p-108},
    {0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54, -0x1.fc0f242bbf3dep-109},
    {0x1.f50765b6e454p+0, 0x1.9d3e12dd8a18bp-54, -0x1.4019bffc80ef3p-110}};

// Row j is 2^(j/256) in two parts, so row 8 j repeats the head and the middle of row j of
// kExp2Table: row 128 and the coarser row 16 both hold the square root of 2. FineTableHolds checks
// these rows and kExp2Halves is computed from them, both while compiling, so an edit here reaches
// the halves by itself but must pass the check first.
constexpr DoubleDouble kFineExp2Table[256] = {{0x1p+0, 0x0p+0},
                                              {0x1.00b1afa5abcbfp+0, -0x1.4f6b2a7609f71p-55},
                                              {0x1.0163da9fb3335p+0, 0x1.b61299ab8cdb7p-54},
                                              {0x1.02168143b0281p+0, -0x1.2bf310fc54eb6p-55},
                                              {0x1.02c9a3e778061p+0, -0x1.19083535b085dp-56},
                                              {0x1.037d42e11bbccp+0, 0x1.56811eeade11ap-57},
                                              {0x1.04315e86e7f85p+0, -0x1.0a31c1977c96ep-54},
                                              {0x1.04e5f72f654b1p+0, 0x1.4c3793aa0d08dp-55},
                                              {0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55},
                                              {0x1.0650a0e3c1f89p+0, -0x1.5cb7b5799c397p-54},
                                              {0x1.0706b29ddf6dep+0, -0x1.c91dfe2b13c27p-55},
                                              {0x1.07bd42b72a836p+0, 0x1.32334544587p-55},
                                              {0x1.0874518759bc8p+0, 0x1.186be4bb284ffp-57},
                                              {0x1.092bdf66607ep+0, -0x1.68063800a3fd1p-54},
                                              {0x1.09e3ecac6f383p+0, 0x1.1487818316136p-54},
                                              {0x1.0a9c79b1f3919p+0, 0x1.5d16c873d1d38p-55},
                                              {0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54},
                                              {0x1.0c0f145e46c85p+0, 0x1.4f98906d21cefp-54},
                                              {0x1.0cc922b7247f7p+0, 0x1.01edc16e24f71p-54},
                                              {0x1.0d83b23395decp+0, -0x1.bc14de43f316ap-54},
                                              {0x1.0e3ec32d3d1a2p+0, 0x1.03a1727c57b53p-59},
                                              {0x1.0efa55fdfa9c5p+0, -0x1.49db9bc54021bp-54},
                                              {0x1.0fb66affed31bp+0, -0x1.b9bedc44ebd7bp-57},
                                              {0x1.1073028d7233ep+0, 0x1.d46eb1692fdd5p-55},
                                              {0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54},
                                              {0x1.11edbab5e2ab6p+0, -0x1.ca454f703fb72p-54},
                                              {0x1.12abdc06c31ccp+0, -0x1.1b514b36ca5c7p-58},
                                              {0x1.136a814f204abp+0, -0x1.7108fba48dcfp-57},
                                              {0x1.1429aaea92dep+0, -0x1.32fbf9af1369ep-54},
                                              {0x1.14e95934f312ep+0, -0x1.b91e839bf44abp-55},
                                              {0x1.15a98c8a58e51p+0, 0x1.2406ab9eeab0ap-55},
                                              {0x1.166a45471c3c2p+0, 0x1.8f23b82ea1a32p-58},
                                              {0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55},
                                              {0x1.17ed48695bbcp+0, 0x1.09e3fe2ac5a64p-56},
                                              {0x1.18af9388c8deap+0, -0x1.11023d1970f6cp-54},
                                              {0x1.1972658375d2fp+0, 0x1.4aadd85f17e08p-54},
                                              {0x1.1a35beb6fcb75p+0, 0x1.e5b4c7b4968e4p-55},
                                              {0x1.1af99f8138a1cp+0, 0x1.7bf85a4b6928p-54},
                                              {0x1.1bbe084045cd4p+0, -0x1.95386352ef607p-54},
                                              {0x1.1c82f95281c6bp+0, 0x1.009778010f8c9p-54},
                                              {0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54},
                                              {0x1.1e0e75eb44027p+0, -0x1.6fdd8088cb6dep-54},
                                              {0x1.1ed5022fcd91dp+0, -0x1.1df98027bb78cp-54},
                                              {0x1.1f9c18438ce4dp+0, -0x1.bf524a097af5cp-54},
                                              {0x1.2063b88628cd6p+0, 0x1.dc775814a8495p-55},
                                              {0x1.212be3578a819p+0, 0x1.3592d2cfcaac9p-54},
                                              {0x1.21f49917ddc96p+0, 0x1.2a97e9494a5eep-55},
                                              {0x1.22bdda27912d1p+0, 0x1.d34fb5577d69fp-55},
                                              {0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54},
                                              {0x1.2451ffb82140ap+0, 0x1.acfcc911ca996p-55},
                                              {0x1.251ce4fb2a63fp+0, 0x1.ac155bef4f4a4p-55},
                                              {0x1.25e85711ece75p+0, 0x1.3e1a24ac31b2cp-54},
                                              {0x1.26b4565e27cddp+0, 0x1.2bd339940e9d9p-55},
                                              {0x1.2780e341ddf29p+0, 0x1.e067c05f9e76cp-54},
                                              {0x1.284dfe1f56381p+0, -0x1.a4c3a8c3f0d7ep-54},
                                              {0x1.291ba7591bb7p+0, -0x1.2cc7228401cbdp-55},
                                              {0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55},
                                              {0x1.2ab8a66d10f13p+0, -0x1.95743191690a7p-54},
                                              {0x1.2b87fd0dad99p+0, -0x1.10adcd6381aa4p-59},
                                              {0x1.2c57e39771b2fp+0, -0x1.50145a6eb5124p-54},
                                              {0x1.2d285a6e4030bp+0, 0x1.0024754db41d5p-54},
                                              {0x1.2df961f641589p+0, 0x1.d16cffbbce198p-54},
                                              {0x1.2ecafa93e2f56p+0, 0x1.1ca0f45d52383p-56},
                                              {0x1.2f9d24abd886bp+0, -0x1.53c55532bda93p-57},
                                              {0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55},
                                              {0x1.31432edeeb2fdp+0, 0x1.959a3f3f3fcd1p-55},
                                              {0x1.32170fc4cd831p+0, 0x1.a9ce78e18047cp-55},
                                              {0x1.32eb83ba8ea32p+0, -0x1.c45e83cb4f318p-54},
                                              {0x1.33c08b26416ffp+0, 0x1.32721843659a6p-54},
                                              {0x1.3496266e3fa2dp+0, -0x1.35a75930881a4p-55},
                                              {0x1.356c55f929ff1p+0, -0x1.b5cee5c4e4628p-55},
                                              {0x1.36431a2de883bp+0, -0x1.c3144a06cb85ep-55},
                                              {0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54},
                                              {0x1.37f26231e754ap+0, -0x1.9f5ca9eceb23cp-54},
                                              {0x1.38cae6d05d866p+0, -0x1.e958d3c9904bdp-54},
                                              {0x1.39a401b7140efp+0, -0x1.9a9a5fc8e2934p-54},
                                              {0x1.3a7db34e59ff7p+0, -0x1.5e436d661f5e3p-56},
                                              {0x1.3b57fbfec6cf4p+0, 0x1.54c66e26fff18p-54},
                                              {0x1.3c32dc313a8e5p+0, -0x1.efff8375d29c3p-54},
                                              {0x1.3d0e544ede173p+0, 0x1.fe8d08c284c71p-56},
                                              {0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55},
                                              {0x1.3ec70df1c5175p+0, -0x1.af6637b8c9bcap-55},
                                              {0x1.3fa4504ac801cp+0, -0x1.7d023f956f9f3p-54},
                                              {0x1.40822c367a024p+0, 0x1.bddf8b6f4d048p-55},
                                              {0x1.4160a21f72e2ap+0, -0x1.ef3691c309278p-58},
                                              {0x1.423fb2709468ap+0, -0x1.8462dc0b314ddp-54},
                                              {0x1.431f5d950a897p+0, -0x1.1c7dde35f7999p-55},
                                              {0x1.43ffa3f84b9d4p+0, 0x1.880be9704c003p-55},
                                              {0x1.44e086061892dp+0, 0x1.89b7a04ef80dp-59},
                                              {0x1.45c2042a7d232p+0, -0x1.8641982fb1f8ep-57},
                                              {0x1.46a41ed1d0057p+0, 0x1.c944bd1648a76p-54},
                                              {0x1.4786d668b3237p+0, -0x1.c20f0ed445733p-54},
                                              {0x1.486a2b5c13cdp+0, 0x1.3c1a3b69062fp-56},
                                              {0x1.494e1e192aed2p+0, -0x1.3b2895e499eap-55},
                                              {0x1.4a32af0d7d3dep+0, 0x1.9cb62f3d1be56p-54},
                                              {0x1.4b17dea6db7d7p+0, -0x1.125b87f2897fp-55},
                                              {0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56},
                                              {0x1.4ce41b817c114p+0, 0x1.05e29690abd5dp-54},
                                              {0x1.4dcb299fddd0dp+0, 0x1.8ecdbbc6a7833p-54},
                                              {0x1.4eb2d81d8abffp+0, -0x1.5257d2e5d7a52p-54},
                                              {0x1.4f9b2769d2ca7p+0, -0x1.4b309d25957e3p-54},
                                              {0x1.508417f4531eep+0, 0x1.a249b49b7465fp-56},
                                              {0x1.516daa2cf6642p+0, -0x1.f768569bd93efp-55},
                                              {0x1.5257de83f4eefp+0, -0x1.c998d43efef71p-56},
                                              {0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55},
                                              {0x1.542e2f4f6ad27p+0, 0x1.7926d192d5f7ep-55},
                                              {0x1.551a4ca5d920fp+0, -0x1.d689cefede59bp-55},
                                              {0x1.56070dde910d2p+0, -0x1.0fb6e168eebfp-54},
                                              {0x1.56f4736b527dap+0, 0x1.9bb2c011d93adp-54},
                                              {0x1.57e27dbe2c4cfp+0, -0x1.0b98c8a57b9c4p-54},
                                              {0x1.58d12d497c7fdp+0, 0x1.295e15b9a1de8p-55},
                                              {0x1.59c0827ff07ccp+0, -0x1.7e2cee467e60fp-54},
                                              {0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54},
                                              {0x1.5ba11fba87a03p+0, -0x1.b77a14c233e1ap-54},
                                              {0x1.5c9268a5946b7p+0, 0x1.c4b1b816986a2p-60},
                                              {0x1.5d84590998b93p+0, -0x1.cd6a7a8b45643p-54},
                                              {0x1.5e76f15ad2148p+0, 0x1.ba6f93080e65ep-54},
                                              {0x1.5f6a320dceb71p+0, -0x1.9eadde3cdcf92p-55},
                                              {0x1.605e1b976dc09p+0, -0x1.3e2429b56de47p-54},
                                              {0x1.6152ae6cdf6f4p+0, 0x1.e4b3e4ab84c27p-54},
                                              {0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54},
                                              {0x1.633dd1d1929fdp+0, 0x1.84710beb964e5p-54},
                                              {0x1.6434634ccc32p+0, -0x1.c483c759d8933p-55},
                                              {0x1.652b9febc8fb7p+0, -0x1.ae3d5c9a73e09p-54},
                                              {0x1.6623882552225p+0, -0x1.bb60987591c34p-54},
                                              {0x1.671c1c70833f6p+0, -0x1.e8732586c6134p-55},
                                              {0x1.68155d44ca973p+0, 0x1.038ae44f73e65p-57},
                                              {0x1.690f4b19e9538p+0, 0x1.804bd9aeb445dp-55},
                                              {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54},
                                              {0x1.6b052fa75173ep+0, 0x1.a38f52c9a9d0ep-56},
                                              {0x1.6c012750bdabfp+0, -0x1.2895667ff0b0dp-56},
                                              {0x1.6cfdcddd47645p+0, 0x1.c7aa9b6f17309p-54},
                                              {0x1.6dfb23c651a2fp+0, -0x1.bbe3a683c88abp-57},
                                              {0x1.6ef9298593ae5p+0, -0x1.0b9749e1ac8b2p-54},
                                              {0x1.6ff7df9519484p+0, -0x1.83c0f25860ef6p-55},
                                              {0x1.70f7466f42e87p+0, 0x1.9d644d45aa65fp-58},
                                              {0x1.71f75e8ec5f74p+0, -0x1.16e4786887a99p-55},
                                              {0x1.72f8286ead08ap+0, -0x1.20aa02cd62c72p-54},
                                              {0x1.73f9a48a58174p+0, -0x1.0a8d96c65d53cp-54},
                                              {0x1.74fbd35d7cbfdp+0, 0x1.047fd618a6e1cp-54},
                                              {0x1.75feb564267c9p+0, -0x1.0245957316dd3p-54},
                                              {0x1.77024b1ab6e09p+0, 0x1.b7877169147f8p-54},
                                              {0x1.780694fde5d3fp+0, 0x1.866b80a02162dp-54},
                                              {0x1.790b938ac1cf6p+0, 0x1.349a862aadd3ep-54},
                                              {0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55},
                                              {0x1.7b17b0976cfdbp+0, -0x1.bebb58468dc88p-54},
                                              {0x1.7c1ed0130c132p+0, 0x1.f124cd1164dd6p-54},
                                              {0x1.7d26a62ff86fp+0, 0x1.1bddbfb72b8b4p-54},
                                              {0x1.7e2f336cf4e62p+0, 0x1.05d02ba15797ep-56},
                                              {0x1.7f3878491c491p+0, -0x1.07f11cf9311aep-55},
                                              {0x1.80427543e1a12p+0, -0x1.27c86626d972bp-54},
                                              {0x1.814d2add106d9p+0, 0x1.464370d151d4dp-54},
                                              {0x1.82589994cce13p+0, -0x1.d4c1dd41532d8p-54},
                                              {0x1.8364c1eb941f7p+0, 0x1.99b9a31df2bd5p-54},
                                              {0x1.8471a4623c7adp+0, -0x1.8d684a341cdfbp-55},
                                              {0x1.857f4179f5b21p+0, -0x1.ba748f8b216dp-58},
                                              {0x1.868d99b4492edp+0, -0x1.fc6f89bd4f6bap-54},
                                              {0x1.879cad931a436p+0, 0x1.5d2d7d2db47bdp-55},
                                              {0x1.88ac7d98a6699p+0, 0x1.994c2f37cb53ap-54},
                                              {0x1.89bd0a478580fp+0, 0x1.d53954475202bp-54},
                                              {0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54},
                                              {0x1.8be05bad61778p+0, 0x1.ecb5efc43446ep-54},
                                              {0x1.8cf3216b5448cp+0, -0x1.0d55e32e9e3aap-56},
                                              {0x1.8e06a5e0866d9p+0, -0x1.7114a6fc9b2e6p-54},
                                              {0x1.8f1ae99157736p+0, 0x1.5cc13a2e3976cp-55},
                                              {0x1.902fed0282c8ap+0, 0x1.592ca85fe3fd2p-54},
                                              {0x1.9145b0b91ffc6p+0, -0x1.dd6792e582524p-54},
                                              {0x1.925c353aa2fe2p+0, -0x1.3455fa639db7fp-55},
                                              {0x1.93737b0cdc5e5p+0, -0x1.75fc781b57ebcp-57},
                                              {0x1.948b82b5f98e5p+0, -0x1.dc3d6797d2d99p-55},
                                              {0x1.95a44cbc8520fp+0, -0x1.64b7c96a5f039p-56},
                                              {0x1.96bdd9a7670b3p+0, -0x1.ba5967f19c896p-58},
                                              {0x1.97d829fde4e5p+0, -0x1.d185b7c1b85d1p-54},
                                              {0x1.98f33e47a22a2p+0, 0x1.cabdaa24c78edp-56},
                                              {0x1.9a0f170ca07bap+0, -0x1.173bd91cee632p-54},
                                              {0x1.9b2bb4d53fe0dp+0, -0x1.dd84e4df6d518p-54},
                                              {0x1.9c49182a3f09p+0, 0x1.c7c46b071f2bep-56},
                                              {0x1.9d674194bb8d5p+0, -0x1.516bea3dd8233p-54},
                                              {0x1.9e86319e32323p+0, 0x1.824ca78e64c6ep-56},
                                              {0x1.9fa5e8d07f29ep+0, -0x1.4a9ceaaf1facep-55},
                                              {0x1.a0c667b5de565p+0, -0x1.359495d1cd533p-54},
                                              {0x1.a1e7aed8eb8bbp+0, 0x1.c6618ee8be70ep-54},
                                              {0x1.a309bec4a2d33p+0, 0x1.6305c7ddc36abp-54},
                                              {0x1.a42c980460ad8p+0, -0x1.aa780589fb12p-54},
                                              {0x1.a5503b23e255dp+0, -0x1.d2f6edb8d41e1p-54},
                                              {0x1.a674a8af46052p+0, 0x1.50f5630670366p-57},
                                              {0x1.a799e1330b358p+0, 0x1.bcb7ecac563c7p-54},
                                              {0x1.a8bfe53c12e59p+0, -0x1.4f867b2ba15a9p-54},
                                              {0x1.a9e6b5579fdbfp+0, 0x1.0fac90ef7fd31p-54},
                                              {0x1.ab0e521356ebap+0, 0x1.89c31dae94545p-55},
                                              {0x1.ac36bbfd3f37ap+0, -0x1.f9234cae76cdp-55},
                                              {0x1.ad5ff3a3c2774p+0, 0x1.7ef3bb6b1b8e5p-54},
                                              {0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54},
                                              {0x1.afb4ce622f2ffp+0, -0x1.4b2fc0f315ecdp-54},
                                              {0x1.b0e07298db666p+0, -0x1.bdef54c80e425p-54},
                                              {0x1.b20ce6c9a8952p+0, 0x1.4dd024a0756ccp-54},
                                              {0x1.b33a2b84f15fbp+0, -0x1.2805e3084d708p-57},
                                              {0x1.b468415b749b1p+0, -0x1.f763de9df7c9p-56},
                                              {0x1.b59728de5593ap+0, -0x1.c71dfbbba6de3p-54},
                                              {0x1.b6c6e29f1c52ap+0, 0x1.2a8f352883f6ep-54},
                                              {0x1.b7f76f2fb5e47p+0, -0x1.5584f7e54ac3bp-56},
                                              {0x1.b928cf22749e4p+0, -0x1.b721654cb65c6p-54},
                                              {0x1.ba5b030a1064ap+0, -0x1.efcd30e54292ep-54},
                                              {0x1.bb8e0b79a6f1fp+0, -0x1.f52d1c9696205p-60},
                                              {0x1.bcc1e904bc1d2p+0, 0x1.23dd07a2d9e84p-55},
                                              {0x1.bdf69c3f3a207p+0, -0x1.c262360ea5b52p-60},
                                              {0x1.bf2c25bd71e09p+0, -0x1.efdca3f6b9c73p-54},
                                              {0x1.c06286141b33dp+0, -0x1.d8a5aa1fbca34p-55},
                                              {0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55},
                                              {0x1.c2d1cd9fa652cp+0, -0x1.6e51617c8a5d7p-54},
                                              {0x1.c40ab5fffd07ap+0, 0x1.b4537e083c60ap-54},
                                              {0x1.c544778fafb22p+0, 0x1.12f072493b5afp-54},
                                              {0x1.c67f12e57d14bp+0, 0x1.2884dff483cadp-54},
                                              {0x1.c7ba88988c933p+0, -0x1.e76bbbe255559p-55},
                                              {0x1.c8f6d9406e7b5p+0, 0x1.1acbc48805c44p-56},
                                              {0x1.ca3405751c4dbp+0, -0x1.7f2bed10d08f5p-55},
                                              {0x1.cb720dcef9069p+0, 0x1.503cbd1e949dbp-56},
                                              {0x1.ccb0f2e6d1675p+0, -0x1.d220f86009093p-56},
                                              {0x1.cdf0b555dc3fap+0, -0x1.dd83b53829d72p-55},
                                              {0x1.cf3155b5bab74p+0, -0x1.a08e9b86dff57p-54},
                                              {0x1.d072d4a07897cp+0, -0x1.cbc3743797a9cp-54},
                                              {0x1.d1b532b08c968p+0, 0x1.55636219a36eep-54},
                                              {0x1.d2f87080d89f2p+0, -0x1.d487b719d8578p-54},
                                              {0x1.d43c8eacaa1d6p+0, 0x1.3db53bf5a1614p-54},
                                              {0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55},
                                              {0x1.d6c76e862e6d3p+0, 0x1.fe87a4a8165ap-58},
                                              {0x1.d80e316c98398p+0, -0x1.11ec18beddfe8p-54},
                                              {0x1.d955d71ff6075p+0, 0x1.a052dbb9af6bep-54},
                                              {0x1.da9e603db3285p+0, 0x1.c2300696db532p-54},
                                              {0x1.dbe7cd63a8315p+0, -0x1.b76f1926b8be4p-54},
                                              {0x1.dd321f301b46p+0, 0x1.2da5778f018c3p-54},
                                              {0x1.de7d5641c0658p+0, -0x1.ca5528e79ba8fp-54},
                                              {0x1.dfc97337b9b5fp+0, -0x1.1a5cd4f184b5cp-54},
                                              {0x1.e11676b197d17p+0, -0x1.2b529bd5c7f44p-56},
                                              {0x1.e264614f5a129p+0, -0x1.7b627817a1496p-54},
                                              {0x1.e3b333b16ee12p+0, -0x1.9f4a431fdc68bp-54},
                                              {0x1.e502ee78b3ff6p+0, 0x1.39e8980a9cc8fp-55},
                                              {0x1.e653924676d76p+0, -0x1.63ff87522b735p-55},
                                              {0x1.e7a51fbc74c83p+0, 0x1.2d522ca0c8de2p-54},
                                              {0x1.e8f7977cdb74p+0, -0x1.1089480b054b1p-54},
                                              {0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54},
                                              {0x1.eb9f4867cca6ep+0, 0x1.4832f2293e4f2p-54},
                                              {0x1.ecf482d8e67f1p+0, -0x1.c93f3b411ad8cp-54},
                                              {0x1.ee4aaa218851p+0, 0x1.1c68da487568dp-54},
                                              {0x1.efa1bee615a27p+0, 0x1.dc7f486a4b6bp-54},
                                              {0x1.f0f9c1cb6412ap+0, -0x1.3220065181d45p-54},
                                              {0x1.f252b376bba97p+0, 0x1.3a1a5bf0d8e43p-54},
                                              {0x1.f3ac948dd7274p+0, -0x1.95a5a3ed837dep-56},
                                              {0x1.f50765b6e454p+0, 0x1.9d3e12dd8a18bp-54},
                                              {0x1.f6632798844f8p+0, 0x1.fa37b3539343ep-54},
                                              {0x1.f7bfdad9cbe14p+0, -0x1.dbb12d006350ap-54},
                                              {0x1.f91d802243c89p+0, -0x1.12ea8a779f689p-57},
                                              {0x1.fa7c1819e90d8p+0, 0x1.74853f3a5931ep-55},
                                              {0x1.fbdba3692d514p+0, -0x1.9677315098eb6p-56},
                                              {0x1.fd3c22b8f71f1p+0, 0x1.2eb74966579e7p-57},
                                              {0x1.fe9d96b2a23d9p+0, 0x1.4a6037442fde3p-56}};

namespace {

// The finer table checked as it is compiled: every 8th row is the coarser table's, and each row
// times 2^(1/256), and each row squared, is within 2^-100 of the row it makes (the rows' own
// errors, 2^-107 each, and the products' roundings come to below 2^-102.8): a row off by more
// than 2^-99 of itself, or out of place, fails.
constexpr bool ProductHolds(DoubleDouble a, DoubleDouble b, DoubleDouble expected) {
  // The same steps as TwoProduct, written out because that function is not constexpr and could not
  // be called from a check that runs while compiling. This is the rounded product of the heads;
  // the lines below recover what the rounding lost.
  const double product = a.high * b.high;
  // Halves of at most 26 bits multiply without rounding, which is what makes the four partial
  // products in the next statement exact.
  const DoubleDouble x = Split<27>(a.high), y = Split<27>(b.high);
  // The rounded product is taken off the largest partial product first, and the others follow in
  // falling order of size. Each step then cancels leading bits and stays exact, so product + error
  // is a.high * b.high to the last bit; another grouping could round on the way.
  const double error =
      ((x.high * y.high - product) + x.high * y.low + x.low * y.high) + x.low * y.low;
  // Like parts are subtracted from like: the heads first, which nearly cancel and so leave no
  // rounding error when the rows are right, then the tails with the two cross products. The
  // product of the two lows is left out: the lows are at most 2^-53, so it is at most 2^-106, far
  // below the tolerance of 2^-100.
  const double difference =
      (product - expected.high) + ((error - expected.low) + (a.high * b.low + a.low * b.high));
  // The bound is relative, scaled by expected.high, which is positive for these powers of two.
  // Magnitude is used because it is constexpr. A head wrong in its last place is off by about
  // 2^-52 and misses the bound by a wide margin, while a change in the last few bits of a low part
  // can lie under it.
  return Magnitude(difference) <= 0x1p-100 * expected.high;
}

// Ties the rows together by the laws of powers instead of comparing them with a second list: a row
// times row 1 must give the next row, and a row squared must give the row at twice its index. Both
// laws run past the end of the table, where 2^(256/256) = 2 closes the circle. It calls constexpr
// functions alone, since the static_assert below has to evaluate it while compiling.
constexpr bool FineTableHolds() {
  // At j = 0 the first law asks that row 0 times row 1 be row 1, which pins row 0 to 1. At j = 255
  // it asks that the last row times row 1 be 2, so a drift shared by all the steps shows up at the
  // end of the chain.
  for (int j = 0; j < 256; ++j) {
    const DoubleDouble row = kFineExp2Table[j];
    // An exact comparison, with no tolerance: the two tables have to hold the same doubles where
    // they meet. The head is matched with the coarser head and the low part with the coarser mid;
    // the coarser low has no counterpart in a row of two parts. For j = 128 the row compared is
    // 128 / 8 = 16.
    if (j % 8 == 0 && (row.high != kExp2Table[j / 8].high || row.low != kExp2Table[j / 8].mid)) {
      // One mismatch settles the answer, and the false travels up to the static_assert, which
      // stops the build.
      return false;
    }
    // The exponents, in units of 1/256, of the two products to be checked: next runs from 1 to 256
    // and twice from 0 to 510, so either can pass the end of the table, by less than one full
    // turn.
    const int next = j + 1, twice = 2 * j;
    // The mask wraps an exponent back into the table, as 2^(i/256) repeats every 256 steps but for
    // a factor of 2. For j = 200, twice is 400 and the row taken is 400 - 256 = 144; for j = 255,
    // next is 256 and the row taken is 0.
    const DoubleDouble one = kFineExp2Table[next & 255], square = kFineExp2Table[twice & 255];
    // The factor the wrap took away. Neither exponent reaches 512, so the shift gives 0 or 1 and
    // the scale is 1 or 2. For j = 200, 400 >> 8 is 1 and the square is expected to be 2 *
    // 2^(144/256); for j = 100, twice is 200, nothing wraps and the scale stays 1.
    const double nextScale = next >> 8 == 0 ? 1.0 : 2.0, squareScale = twice >> 8 == 0 ? 1.0 : 2.0;
    // Scaling by 1 or 2 is exact, so the expected values carry no error beyond the rows' own. The
    // two laws support each other: the first links neighbours, and the second links rows far
    // apart, such as 100 with 200, so a wrong row breaks several products at once.
    if (!ProductHolds(row, kFineExp2Table[1], {nextScale * one.high, nextScale * one.low}) ||
        !ProductHolds(row, row, {squareScale * square.high, squareScale * square.low})) {
      return false;
    }
  }
  // Reached after all 256 rows have passed the comparison and both products.
  return true;
}
// Runs the check while compiling, so it costs nothing at run time. The tables must stay constexpr
// and be defined above this line, because the evaluation reads their values.
static_assert(FineTableHolds());

}  // namespace

// The head of each row of kFineExp2Table, already cut in two by Split<27>, the cut TwoProduct
// makes of its operands. A Dekker product with a row's head can take the halves from here and save
// that split. The lambda is called on the spot and its result is a constant, so there is no
// initialisation at start-up and no order of initialisation to respect.
constexpr Exp2Halves kExp2Halves = [] {
  // The braces give all the elements a value before the loop, so the constant evaluation never
  // meets an indeterminate double.
  Exp2Halves halves{};
  // The split loses nothing: the two halves add up to the head exactly, and the second may be
  // negative. Row 0 shows the steps: 1 times 2^27 + 1 is 134217729, less 1 is 134217728, and the
  // difference of the two is the high half 1, with 0 left over. The row's own low part takes no
  // part in this, so a full product must still add it from kFineExp2Table.
  for (int j = 0; j < 256; ++j) halves.row[j] = Split<27>(kFineExp2Table[j].high);
  return halves;
}();

// Row j pairs a short reciprocal r, close to 1 / (1 + j/128), with -log(r) in three parts. The
// logarithm belongs to the r stored, not to the fraction it stands near: in row 64 r is slightly
// below 2/3, and its entry exceeds log(1.5) by about 2^-22. The two columns must therefore change
// together. The high parts are multiples of 2^-42, which leaves bits free for a multiple of ln2 to
// be added without rounding. Row 128, with r = 1/2, holds ln2 itself.
constexpr LogRow kLogTable[129] = {
    {0x1p+0, {0x0p+0, 0x0p+0, 0x0p+0}},
    {0x1.fc07fp-1, {0x1.fe02b6b1p-8, 0x1.9e43f0dda563ap-46, -0x1.9cfcfafed9896p-101}},
    {0x1.f81f8p-1, {0x1.fc0b0b0fcp-7, 0x1.f8f3e86147e01p-49, -0x1.a97fcdc639c72p-103}},
    {0x1.f4466p-1, {0x1.7b90e87d6p-6, -0x1.daeab805daeedp-45, 0x1.f2484b77ed261p-102}},
    {0x1.f07c2p-1, {0x1.f82990e78p-6, 0x1.9c0267c68b48fp-45, -0x1.bc4057ecaa4b1p-99}},
    {0x1.ecc08p-1, {0x1.39e82b9ffp-5, -0x1.e302b8487c536p-44, -0x1.a657b53fb3a16p-99}},
    {0x1.e9132p-1, {0x1.774537633p-5, -0x1.b73b9d8eab34ap-45, -0x1.c9f59f14d9c3p-99}},
    {0x1.e573bp-1, {0x1.b42d9d1198p-5, -0x1.5f07aedc6daecp-46, 0x1.b83d5b46706a4p-103}},
    {0x1.e1e1ep-1, {0x1.f0a32c0118p-5, -0x1.c599e828be3e6p-45, 0x1.5dd9c42b7a001p-101}},
    {0x1.de5d7p-1, {0x1.16535fea38p-4, -0x1.2ba5e77a8e308p-46, 0x1.25891223fe48ap-102}},
    {0x1.dae6p-1, {0x1.341db961bcp-4, 0x1.9d092aed8cba6p-44, -0x1.7659a36f0491ap-98}},
    {0x1.d77b6p-1, {0x1.51b0a1f06p-4, 0x1.c61692f7a3dd1p-44, -0x1.9a54ac585d45ep-98}},
    {0x1.d41d4p-1, {0x1.6f0d38ae58p-4, -0x1.434641b10f0bdp-44, -0x1.43d1a6a49ad57p-98}},
    {0x1.d0cb6p-1, {0x1.8c341f631cp-4, -0x1.d5d0a66b1000cp-44, -0x1.7bf05842c9f24p-98}},
    {0x1.cd857p-1, {0x1.a92691a4acp-4, 0x1.de564f46caae5p-44, -0x1.8d609d09aa58ep-98}},
    {0x1.ca4b3p-1, {0x1.c5e54bf5bcp-4, 0x1.d1e575861fe06p-46, -0x1.e3a4962668b6ep-100}},
    {0x1.c71c7p-1, {0x1.e27086e2bp-4, -0x1.9342c2a455591p-45, 0x1.3f36ae641d76fp-100}},
    {0x1.c3f8fp-1, {0x1.fec9141dcp-4, -0x1.544d5d1ae60b1p-44, -0x1.e170bab06312fp-98}},
    {0x1.c0e07p-1, {0x1.0d77e8cd08p-3, 0x1.cb4cd2ee31f2cp-44, 0x1.805e3797be307p-99}},
    {0x1.bdd2cp-1, {0x1.1b728b52f6p-3, 0x1.84851f2722772p-44, 0x1.b62be7c0f6aeep-100}},
    {0x1.bacf9p-1, {0x1.29553582p-3, -0x1.57167f4231dfcp-44, 0x1.1a688b1117ba8p-103}},
    {0x1.b7d6cp-1, {0x1.371fd401eap-3, -0x1.e8f886106753dp-44, -0x1.aa062faccc829p-99}},
    {0x1.b4e82p-1, {0x1.44d2a0ccb8p-3, -0x1.fb305f3c08ab6p-48, -0x1.1758ce361ae82p-103}},
    {0x1.b2036p-1, {0x1.526e713a1cp-3, -0x1.4beba33852786p-44, 0x1.a9103bf9594ccp-99}},
    {0x1.af287p-1, {0x1.5ff2f30a7ap-3, -0x1.5386f1d71413dp-44, -0x1.3c37cb81ff40cp-98}},
    {0x1.ac57p-1, {0x1.6d6106719ep-3, -0x1.b46e556bdf211p-44, 0x1.319c6fe2a3d79p-101}},
    {0x1.a98efp-1, {0x1.7ab8ad210ep-3, -0x1.d6f20a5233eaep-46, 0x1.953be2bfd248dp-101}},
    {0x1.a6d02p-1, {0x1.87f9eb520cp-3, 0x1.7d3203341831cp-44, 0x1.794f0896971d5p-103}},
    {0x1.a41a4p-1, {0x1.9525b1cf46p-3, -0x1.217137d49c039p-44, 0x1.a090754a51e1cp-102}},
    {0x1.a16d4p-1, {0x1.a23bbffe2cp-3, -0x1.531cd91ddf46p-44, -0x1.0fe82c6bf5aa4p-99}},
    {0x1.9ec8fp-1, {0x1.af3c73e80cp-3, 0x1.0cf630ab5657p-45, -0x1.0455dd6811587p-102}},
    {0x1.9c2d1p-1, {0x1.bc287fc2d8p-3, 0x1.e5cd3fd301788p-44, -0x1.be99c411972c5p-98}},
    {0x1.9999ap-1, {0x1.c8ff5c79aap-3, -0x1.de53e4d28b97bp-47, 0x1.43a44e74fdce6p-101}},
    {0x1.970e5p-1, {0x1.d5c21434fcp-3, -0x1.1a191bbcf9d71p-45, 0x1.ff93b9c4ac134p-99}},
    {0x1.948b1p-1, {0x1.e27075e2bp-3, -0x1.a322c2af02ae7p-44, 0x1.4a5600431e31ap-98}},
    {0x1.920fbp-1, {0x1.ef0af43dc6p-3, -0x1.285b78ba0b9a9p-45, -0x1.3d05fd099a52ap-99}},
    {0x1.8f9c2p-1, {0x1.fb9162d5e4p-3, 0x1.9d46a30b36357p-46, -0x1.25bdcfc20a62cp-100}},
    {0x1.8d302p-1, {0x1.040246cb4dp-2, 0x1.76ad6d1ea313fp-45, 0x1.3d6c92df1a449p-99}},
    {0x1.8acb9p-1, {0x1.0a3250a739p-2, 0x1.dfbee7f9aadb9p-47, -0x1.6b902fd0e9f0cp-105}},
    {0x1.886e6p-1, {0x1.1058bd1ae5p-2, -0x1.4799d81922822p-44, -0x1.fc75d0354726ep-98}},
    {0x1.86186p-1, {0x1.1675cebabap-2, 0x1.8b80e7374ab1ap-44, -0x1.3c7ca0e1c3e92p-98}},
    {0x1.83c97p-1, {0x1.1c89a0569ap-2, -0x1.68721750cf4b6p-45, 0x1.98e9c48b827cep-100}},
    {0x1.81818p-1, {0x1.229423bcf8p-2, -0x1.9e976f595b40dp-44, 0x1.4c4256e466bd6p-101}},
    {0x1.7f406p-1, {0x1.2895a0bde8p-2, 0x1.a8f7ad24be946p-44, -0x1.a7047d4071978p-98}},
    {0x1.7d05fp-1, {0x1.2e8e36ae12p-2, -0x1.dd63d17b3acccp-46, 0x1.757bd9aaf6cfdp-100}},
    {0x1.7ad22p-1, {0x1.347ddb2988p-2, -0x1.5354dd4bc8092p-45, 0x1.8c3ee513af1a5p-99}},
    {0x1.78a4dp-1, {0x1.3a64afd695p-2, -0x1.9e6e376ebf40ap-44, 0x1.a1ca8bffdb97bp-99}},
    {0x1.767ddp-1, {0x1.404303a86bp-2, -0x1.fbc8bd044ed82p-44, 0x1.0c61be576e58cp-98}},
    {0x1.745d1p-1, {0x1.4618d021c6p-2, 0x1.e27d15e5e284fp-46, 0x1.c7a2c0227a3fap-100}},
    {0x1.72428p-1, {0x1.4be60f5778p-2, -0x1.cb9252c4b03d4p-45, 0x1.ee4c540a873cdp-101}},
    {0x1.702ep-1, {0x1.51aae872ep-2, -0x1.74bd8c5b5272cp-44, 0x1.1c45cc0eb37c7p-104}},
    {0x1.6e1f7p-1, {0x1.5767843456p-2, -0x1.6a45ae59f8ea2p-45, 0x1.3cb05982d0c42p-100}},
    {0x1.6c16cp-1, {0x1.5d1bdff581p-2, -0x1.856bdc9726ce2p-44, -0x1.b265420fdb0aap-98}},
    {0x1.6a13dp-1, {0x1.62c826eb9dp-2, -0x1.f8ac245702563p-44, -0x1.cadc36b9351d3p-98}},
    {0x1.68168p-1, {0x1.686c85e9b1p-2, 0x1.33b110b4d95a9p-44, 0x1.1b7d75b3b3ae8p-99}},
    {0x1.661ecp-1, {0x1.6e08fda2bap-2, 0x1.2d6307205b931p-44, -0x1.d74192011776fp-102}},
    {0x1.642c8p-1, {0x1.739d8f6bbdp-2, 0x1.034e73d0d4b01p-45, 0x1.28a03e68156edp-99}},
    {0x1.623fap-1, {0x1.792a6b7dd5p-2, -0x1.3040f74d3b49bp-44, 0x1.0b69063cbaff5p-98}},
    {0x1.60581p-1, {0x1.7eaf95382bp-2, 0x1.13f25d502e907p-45, 0x1.9eccfcd4a5de4p-104}},
    {0x1.5e75cp-1, {0x1.842d10a1e9p-2, -0x1.cb5b63e3f7b6ap-45, -0x1.35e29d369c5c5p-101}},
    {0x1.5c988p-1, {0x1.89a3406c14p-2, 0x1.6d5ad3e195ddfp-45, 0x1.b006510d74e3dp-100}},
    {0x1.5ac05p-1, {0x1.8f11fc3366p-2, 0x1.74e7885c6fb9p-44, 0x1.2c5df640e32fap-102}},
    {0x1.58ed2p-1, {0x1.94794ac211p-2, 0x1.e72e9374051fbp-44, -0x1.5814e793bfd34p-98}},
    {0x1.571edp-1, {0x1.99d963517ep-2, 0x1.87ebab09884b7p-46, -0x1.e177f4ff51e6fp-101}},
    {0x1.55555p-1, {0x1.9f324ecbfap-2, -0x1.6d0351074d0aep-44, 0x1.5a7aa0a287b73p-98}},
    {0x1.53909p-1, {0x1.a48416ce5cp-2, -0x1.bdd9fffb5fc9ap-45, 0x1.122a7c773026ap-100}},
    {0x1.51d08p-1, {0x1.a9cec5a9a1p-2, -0x1.e59cadf158099p-44, 0x1.fee099625d024p-98}},
    {0x1.5015p-1, {0x1.af12972478p-2, -0x1.dd3bb31998253p-44, 0x1.7d619abc2b5c6p-102}},
    {0x1.4e5e1p-1, {0x1.b44f66bcc9p-2, 0x1.a48cb88800534p-46, 0x1.e0d2f24d33d32p-100}},
    {0x1.4cab9p-1, {0x1.b985722931p-2, 0x1.4d1e5fd4fcf41p-44, 0x1.8290034f69cf1p-100}},
    {0x1.4afd7p-1, {0x1.beb4c75a72p-2, -0x1.d788822152e25p-46, -0x1.67d2c3366fc58p-100}},
    {0x1.4953ap-1, {0x1.c3dd74fcdbp-2, -0x1.3b06263b14ed4p-45, -0x1.b6d2a6f835478p-102}},
    {0x1.47ae1p-1, {0x1.c8ff8a79aap-2, -0x1.1594f5a54d964p-44, 0x1.6c8ce70b6ee0ap-99}},
    {0x1.460ccp-1, {0x1.ce1ae5b85fp-2, 0x1.375ededc08018p-44, -0x1.bfb16ee0f0bbp-99}},
    {0x1.446f8p-1, {0x1.d32ffbe00fp-2, -0x1.0a9e16cc89426p-46, 0x1.c39da6ad36d97p-101}},
    {0x1.42d66p-1, {0x1.d83e79d8a3p-2, -0x1.44beb85ef44a9p-48, -0x1.fac443394b2a8p-102}},
    {0x1.41414p-1, {0x1.dd46a44c1cp-2, 0x1.302fb98efe7cap-44, 0x1.86ea84fb1e2p-101}},
    {0x1.3fb01p-1, {0x1.e2488e67c7p-2, -0x1.4a619fdeeb322p-45, -0x1.0854b120fdfa1p-101}},
    {0x1.3e22dp-1, {0x1.e744189d69p-2, -0x1.c2e721642c2edp-44, 0x1.737d71c1dedecp-98}},
    {0x1.3c996p-1, {0x1.ec398aa469p-2, -0x1.26d156a06d358p-47, 0x1.dcea480105e45p-102}},
    {0x1.3b13bp-1, {0x1.f128f9fafp-2, 0x1.c32cd726419a2p-44, 0x1.25964fbda3395p-101}},
    {0x1.3991cp-1, {0x1.f61248a703p-2, -0x1.ac67ae6830d1ep-44, -0x1.8eadb88d12365p-98}},
    {0x1.38138p-1, {0x1.faf58cf78fp-2, 0x1.9f6cd7e49d1ffp-45, 0x1.82a0e2eab35d1p-99}},
    {0x1.3698ep-1, {0x1.ffd2de057fp-2, 0x1.293565f2c03ddp-44, -0x1.84f873b7fdc0ap-99}},
    {0x1.3521dp-1, {0x1.025529da5dp-1, 0x1.ff8d38d265a88p-46, -0x1.51720e7169696p-100}},
    {0x1.33ae4p-1, {0x1.04be035a928p-1, 0x1.db3009c15a2ddp-48, 0x1.6121a4db22edfp-102}},
    {0x1.323e3p-1, {0x1.0723ed81cep-1, 0x1.8472d016ef6bcp-48, 0x1.4307d7c729686p-110}},
    {0x1.30d19p-1, {0x1.0986f515738p-1, -0x1.6f9b7012b52b1p-44, 0x1.d4d7359a51af9p-98}},
    {0x1.2f685p-1, {0x1.0be72742528p-1, 0x1.a35b4b6732f1ap-44, -0x1.3623c28d31de1p-99}},
    {0x1.2e026p-1, {0x1.0e44919d1dp-1, -0x1.5ee48b5a18b2bp-44, 0x1.0daa631980bccp-99}},
    {0x1.2c9fbp-1, {0x1.109f4222d5p-1, -0x1.2c610c935a75cp-44, 0x1.565708f3a27a2p-99}},
    {0x1.2b405p-1, {0x1.12f710793fp-1, 0x1.eec5fafe14fd3p-46, 0x1.823bf0602815ep-101}},
    {0x1.29e41p-1, {0x1.154c41af4d8p-1, -0x1.c5567052dc68dp-45, -0x1.33fcfc529420fp-99}},
    {0x1.288bp-1, {0x1.179eadbd898p-1, 0x1.b0bfc6191a4b3p-45, -0x1.39d4e93f9ee85p-104}},
    {0x1.27351p-1, {0x1.19ee63867c8p-1, 0x1.2f862d289914fp-44, -0x1.75a8095cefcb2p-98}},
    {0x1.25e22p-1, {0x1.1c3b8e3714p-1, -0x1.830361740d9efp-45, -0x1.75ad1be533834p-100}},
    {0x1.24925p-1, {0x1.1e85e9e704p-1, 0x1.881ef1acd30e3p-44, 0x1.e2fdfb4b57c14p-100}},
    {0x1.23456p-1, {0x1.20cdda592bp-1, -0x1.d42ca3a555a36p-45, -0x1.45813aab6512cp-100}},
    {0x1.21fb8p-1, {0x1.2312ff7becp-1, 0x1.294167f5ee619p-44, 0x1.e6f16db26de1dp-99}},
    {0x1.20b47p-1, {0x1.2555be498f8p-1, -0x1.699fde0d6ecd3p-48, 0x1.d9fcbe761b944p-102}},
    {0x1.1f704p-1, {0x1.2795ef289b8p-1, -0x1.ea8a3cbb0ba87p-44, -0x1.386c6a0529752p-99}},
    {0x1.1e2efp-1, {0x1.29d3868c2bp-1, 0x1.3a585e5a7efeep-45, 0x1.6094bbdada7e4p-99}},
    {0x1.1cf07p-1, {0x1.2c0e959449p-1, -0x1.e068983138cdfp-49, 0x1.23616048bafd9p-106}},
    {0x1.1bb4ap-1, {0x1.2e474aae4p-1, 0x1.9d402b0ed0a12p-44, -0x1.c8366b8e1132ep-98}},
    {0x1.1a7b9p-1, {0x1.307d7e34f1p-1, 0x1.510fde3fa65e5p-44, 0x1.409cc7fc3191dp-98}},
    {0x1.19454p-1, {0x1.32b1251122p-1, 0x1.7463eaebc2f85p-46, -0x1.fc9e9aa053f4p-100}},
    {0x1.18118p-1, {0x1.34e28bd9cep-1, 0x1.e316eb9d83308p-45, 0x1.f2b1f6e99a21bp-102}},
    {0x1.16e07p-1, {0x1.37116db4748p-1, 0x1.4e2ae7eae7eecp-44, 0x1.42c6c8f3efac7p-100}},
    {0x1.15b1ep-1, {0x1.393e1835628p-1, 0x1.fed4e598857f1p-44, 0x1.21cd349180c2ap-100}},
    {0x1.1485fp-1, {0x1.3b68464p-1, -0x1.e960388dc2e7ep-44, 0x1.8db65aabab169p-101}},
    {0x1.135c8p-1, {0x1.3d9028a7158p-1, -0x1.eab7f79e3094fp-46, -0x1.6db3ef6d9e0b8p-100}},
    {0x1.12359p-1, {0x1.3fb5b56d17p-1, -0x1.39296304bdf11p-46, 0x1.1f0027ff001bcp-102}},
    {0x1.11111p-1, {0x1.41d9008467p-1, 0x1.5f323263b6cf9p-44, -0x1.a7bb7f6ccbc19p-98}},
    {0x1.0fefp-1, {0x1.43fa002f9dp-1, -0x1.88858d79b9f46p-45, 0x1.8830690fff5d9p-102}},
    {0x1.0ecf5p-1, {0x1.4618c8e1c6p-1, 0x1.4cbd1646c7e6ep-45, -0x1.90cd2b97d25f2p-99}},
    {0x1.0db21p-1, {0x1.483532bea88p-1, 0x1.4701e80bd9f8bp-44, 0x1.776d5b1d66e84p-98}},
    {0x1.0c971p-1, {0x1.4a4f8f5b04p-1, 0x1.201161b3930cp-48, -0x1.2ca567d022e61p-102}},
    {0x1.0b7e7p-1, {0x1.4c67989ccfp-1, -0x1.afbe9724ff791p-45, -0x1.e24e218218073p-100}},
    {0x1.0a681p-1, {0x1.4e7d825b758p-1, 0x1.db6e584d78782p-44, -0x1.d7e242342cc59p-98}},
    {0x1.0953fp-1, {0x1.509143a0168p-1, 0x1.285bcceb9fba6p-45, -0x1.8c66f7401f449p-101}},
    {0x1.08421p-1, {0x1.52a2d365bc8p-1, -0x1.2888c41afdca8p-44, 0x1.196549ac53595p-98}},
    {0x1.07326p-1, {0x1.54b247b9998p-1, -0x1.b10b755d6d08cp-44, 0x1.0495ef74a5604p-99}},
    {0x1.0624ep-1, {0x1.56bf97db3f8p-1, -0x1.f6df723ddf0eap-44, -0x1.8043f17783f69p-98}},
    {0x1.05198p-1, {0x1.58cada5cd78p-1, 0x1.8d3092f1083dbp-45, 0x1.edaa6901bd66fp-100}},
    {0x1.04104p-1, {0x1.5ad406c35ap-1, -0x1.8609ac955eca5p-46, -0x1.bad4463e7b291p-101}},
    {0x1.03092p-1, {0x1.5cdb1486c18p-1, 0x1.7599e589012p-46, -0x1.5756f9909a819p-102}},
    {0x1.02041p-1, {0x1.5ee01ad2418p-1, 0x1.2ad860d808254p-44, -0x1.cf52d24d4fee3p-98}},
    {0x1.0101p-1, {0x1.60e33144788p-1, 0x1.d194f928096cp-46, 0x1.755317b40add5p-101}},
    {0x1p-1, {0x1.62e42fefa38p-1, 0x1.ef35793c7673p-45, 0x1.f97b57a079a19p-103}}};

// Row n is 1/n!, for n from 0 to 23, so row 5 is 1/120. The index is the factorial's argument, and
// AccurateExp relies on it: it starts one row in, at 1/1!, because it sums the series of (e^r - 1)
// / r. Rows that are not powers of two do not end in binary, which is why they carry a middle and
// a low part.
constexpr TripleDouble kInverseFactorials[24] = {
    {0x1p+0, 0x0p+0, 0x0p+0},
    {0x1p+0, 0x0p+0, 0x0p+0},
    {0x1p-1, 0x0p+0, 0x0p+0},
    {0x1.5555555555555p-3, 0x1.5555555555555p-57, 0x1.5555555555555p-111},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59, 0x1.5555555555555p-113},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63, 0x1.1111111111111p-119},
    {0x1.6c16c16c16c17p-10, -0x1.f49f49f49f49fp-65, -0x1.27d27d27d27d2p-119},
    {0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-73, 0x1.a01a01a01a01ap-133},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76, 0x1.a01a01a01a01ap-136},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6cp-73, 0x1.71de3a556c734p-127},
    {0x1.27e4fb7789f5cp-22, 0x1.cbbc05b4fa99ap-76, -0x1.c6d278883e8f5p-132},
    {0x1.ae64567f544e4p-26, -0x1.c062e06d1f209p-80, 0x1.c7880adcbc46ep-136},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83, 0x1.2fb0073dd2d9ep-139},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87, -0x1.7b2c4c8a840bcp-141},
    {0x1.93974a8c07c9dp-37, 0x1.05d6f8a2efd1fp-92, 0x1.3aa3346236a5dp-147},
    {0x1.ae7f3e733b81fp-41, 0x1.1d8656b0ee8cbp-97, -0x1.6e142a138f825p-157},
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101, -0x1.6e142a138f825p-161},
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103, -0x1.588b72e53bc5fp-165},
    {0x1.6827863b97d97p-53, 0x1.eec01221a8b0bp-107, -0x1.568798662118bp-161},
    {0x1.2f49b46814157p-57, 0x1.2650f61dbdcb4p-112, -0x1.69502917cbf3bp-166},
    {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120, -0x1.44020dfd65c8cp-174},
    {0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120, 0x1.486121e81d5fep-176},
    {0x1.0ce396db7f853p-70, -0x1.aebcdbd20331cp-124, -0x1.38a88578b4d75p-178},
    {0x1.761b41316381ap-75, -0x1.3423c7d91404fp-130, 0x1.e6135bfc1194ap-185}};

namespace {

// (-1)^(n+1) / n for n = 1 to 18, to 159 bits: the series of log(1 + z).
constexpr TripleDouble kAlternatingInverses[18] = {
    {0x1p+0, 0x0p+0, 0x0p+0},
    {-0x1p-1, 0x0p+0, 0x0p+0},
    {0x1.5555555555555p-2, 0x1.5555555555555p-56, 0x1.5555555555555p-110},
    {-0x1p-2, 0x0p+0, 0x0p+0},
    {0x1.999999999999ap-3, -0x1.999999999999ap-57, 0x1.999999999999ap-111},
    {-0x1.5555555555555p-3, -0x1.5555555555555p-57, -0x1.5555555555555p-111},
    {0x1.2492492492492p-3, 0x1.2492492492492p-57, 0x1.2492492492492p-111},
    {-0x1p-3, 0x0p+0, 0x0p+0},
    {0x1.c71c71c71c71cp-4, 0x1.c71c71c71c71cp-58, 0x1.c71c71c71c71cp-112},
    {-0x1.999999999999ap-4, 0x1.999999999999ap-58, -0x1.999999999999ap-112},
    {0x1.745d1745d1746p-4, -0x1.745d1745d1746p-59, 0x1.745d1745d1746p-114},
    {-0x1.5555555555555p-4, -0x1.5555555555555p-58, -0x1.5555555555555p-112},
    {0x1.3b13b13b13b14p-4, -0x1.3b13b13b13b14p-58, 0x1.3b13b13b13b14p-112},
    {-0x1.2492492492492p-4, -0x1.2492492492492p-58, -0x1.2492492492492p-112},
    {0x1.1111111111111p-4, 0x1.1111111111111p-60, 0x1.1111111111111p-116},
    {-0x1p-4, 0x0p+0, 0x0p+0},
    {0x1.e1e1e1e1e1e1ep-5, 0x1.e1e1e1e1e1e1ep-61, 0x1.e1e1e1e1e1e1ep-117},
    {-0x1.c71c71c71c71cp-5, -0x1.c71c71c71c71cp-59, -0x1.c71c71c71c71cp-113}};

// sum of c[i] y^i for i = 0 to count - 1 (Horner's rule, in triple-double).
TripleDouble Polynomial(const TripleDouble* c, int count, TripleDouble y) {
  // Starts from the highest coefficient, so count must be at least 1; with count = 1 the loop does
  // not run and c[0] is returned as it is.
  TripleDouble sum = c[count - 1];
  // With three coefficients this computes (c[2] y + c[1]) y + c[0]. Going from the highest power
  // down, the error of an early step is multiplied by y in each later one, so for the small y used
  // here the last steps decide the accuracy. Both operations renormalise their result, which keeps
  // the three parts from overlapping as the next step expects.
  for (int i = count - 2; i >= 0; --i) sum = Add(Multiply(sum, y), c[i]);
  return sum;
}

// log(1 + z) for |z| <= 2^-8 + 2^-20, within 2^-136 relative: z times the series to z^16/17
// (the first term left out, z^17/18, below 2^-140 of z), 17 steps of 2^-148 each.
TripleDouble LogOnePlusNear0(TripleDouble z) {
  // The factor z stays outside the sum so that the error is relative to z however small z is: the
  // polynomial is close to 1 and the product inherits its relative accuracy. If the sum had been
  // built around a larger constant, a tiny z would lose its last bits to it. For z = 0 the result
  // is 0. The count of 17 takes the coefficients from 1 to 1/17.
  return Multiply(z, Polynomial(kAlternatingInverses, 17, z));
}

}  // namespace

// x - n ln2/32 to within 2^-134 (x - n times the head exact; n times the middle exactly as a
// product; n times the rest rounded, below 2^-83 for |n| < 2^16; ln2/32 past 159 bits dropped,
// 2^-150 times n); e^r - 1 = r (1 + r/2! + ... + r^13/14!) (r^15/15! < 2^-138 left out) in 14
// triple-double steps (2^-143); times the table's power (2^-148).
ScaledTripleDouble AccurateExp(double x) {
  // The whole number of steps of ln2/32 closest to x, held as a double so that the products below
  // need no conversion. For x = 1, 32/ln2 is about 46.17, so n is 46 and r comes out near 0.0036.
  // x must be finite and n small enough for the conversion to int below.
  const double n = StepsNearest(x);
  // The middle part of ln2/32 may use all its 53 bits, so its product with n does not fit in one
  // double. TwoProduct keeps the rounded product and its error, and both are subtracted below.
  const DoubleDouble middle = TwoProduct(n, kLn2Over32.mid);
  // The large parts go first. x and n times the high part nearly cancel, so what is left starts at
  // the size of r, and the smaller corrections then join it without being rounded at the size of
  // x. Taking the full product n ln2/32 first and subtracting it once would leave r with the
  // absolute error of a number as large as x.
  const TripleDouble r = Add(Renormalised(x - n * kLn2Over32.high, -middle.high, -middle.low),
                             Triple(-n * kLn2Over32.low));
  // Starting at row 1 with 14 coefficients sums 1/1! + r/2! + ... + r^13/14!, and the factor r
  // outside turns that into e^r - 1. Leaving the 1 out keeps this a small quantity with a small
  // absolute error, at most about 0.011 in size because r is at most half a step.
  const TripleDouble expM1 = Multiply(r, Polynomial(kInverseFactorials + 1, 14, r));
  // Exact, as n is a whole number. The int is needed for the mask and the division that separate
  // the table row from the power of two.
  const int steps = static_cast<int>(n);
  // The remainder of steps by 32, from 0 to 31 for negative counts too, because the mask works on
  // two's complement: 46 gives 14, and -5 gives 27. The % operator would give -5 for the latter,
  // which is no valid row.
  const int j = steps & 31;
  // 2^(j/32), the fractional part of the power of two. For x = 1, j is 14 and the row is about
  // 1.3543.
  const TripleDouble power = kExp2Table[j];
  // Adding power * (e^r - 1) to power, instead of multiplying by a rounded e^r, brings the
  // rounding of the series in at the small size of the correction. steps - j is a multiple of 32,
  // so the division is exact for negative counts: (-5 - 27) / 32 = -1. For x = 1 the pair is about
  // 1.3591 and 1, and 1.3591 * 2 = 2.7183. The exponent is returned apart, so the three parts keep
  // their precision when the scaled result would overflow or be subnormal.
  return {Add(power, Multiply(power, expM1)), (steps - j) / 32};
}

// As the fast Log, in triple-double: z = m r - 1 exactly as a sum of products (m r for the
// high part exact, the mid and low parts' products to 2^-159); log(1 + z) within 2^-136 of
// it; k ln2 and -log(r) to 2^-150 (the high parts' sum exact; for v within 2^-9 below 1, k = -1
// and j = 128, and they cancel exactly). Near 1 the result is log(1 + z) alone, relative; away
// from it |log v| >= 2^-8.6 and the absolute 2^-145 of the table terms is within 2^-136 of it.
TripleDouble AccurateLog(TripleDouble v, int extra) {
  // The head alone chooses the exponent and the row. If the lower parts pull v just across a
  // boundary, say a head of 2 with a negative mid, the neighbouring choice still works: z merely
  // comes out slightly negative. v.high must be positive and normal, as a sign bit would run into
  // the exponent field and a subnormal has no leading 1 for the fields to describe.
  const uint64_t bits = std::bit_cast<uint64_t>(v.high);
  // The biased exponent less 1023, so that v.high = m * 2^exponent with m from 1 to below 2. For
  // 0.75 this is -1 and m is 1.5.
  const int exponent = static_cast<int>(bits >> 52) - 1023;
  // The top eight fraction bits, rounded to a multiple of 1/128: adding 1 and halving gives the
  // row nearest to m. For m = 1.5 the bits are 128, and 129 >> 1 is row 64. A value of 255 gives
  // row 128, the reason the table has 129 rows. Without the rounding m could lie a whole step from
  // its row, and z would be twice as large as the series allows for.
  const LogRow& row = kLogTable[((bits >> 44 & 0xFF) + 1) >> 1];
  // With m near 1 + j/128 and r near the inverse of that, m r is close to 1, which is what makes z
  // small.
  const double r = row.reciprocal;
  // Scaled is used and not PowerOfTwo alone, because an exponent of 1023 asks for 2^-1023, one
  // below that function's range; Scaled reaches it in two factors. The scaling of the head is
  // exact and gives m itself, and TwoProduct keeps the whole of m r.
  const DoubleDouble high = TwoProduct(Scaled(v.high, -exponent), r);
  // The middle part gets the same factor 2^-exponent and the same r as the head, so that the
  // pieces still add up to m r. Its product also needs both halves, as one rounded double would
  // cost bits that the result has to keep.
  const DoubleDouble mid = TwoProduct(Scaled(v.mid, -exponent), r);
  // The 1 is taken off the head's product before anything else joins. That product lies near 1, so
  // the subtraction is exact and uncovers the lower bits, and the remaining parts are then added
  // at the size of z. For v = 1.5, r is 1398101/2097152 and m r is 2097151.5/2097152, so z is
  // exactly -2^-22.
  const TripleDouble z = Add(Renormalised(high.high - 1.0, high.low, 0.0),
                             Renormalised(mid.high, mid.low, Scaled(v.low, -exponent) * r));
  // extra counts further factors of 2 in the argument: the result is log(2^extra v). A caller can
  // thus have a scale included that would take v itself out of range, since it enters here as a
  // small integer and never as a multiplication.
  const int k = exponent + extra;
  // As with the step count in AccurateExp, the middle part of ln2 has no bits to spare, so its
  // product with k is kept as a rounded double and its error.
  const DoubleDouble kMid = TwoProduct(k, kLn2.mid);
  // k ln2 in three parts. The product with the high part is exact thanks to the zero bits at its
  // end, and the product with the low part may round, being the smallest of all. For k = 0 the
  // three parts are zero, and the result rests on the table and the series.
  const TripleDouble kLn2Times = Renormalised(k * kLn2.high, kMid.high, kMid.low + k * kLn2.low);
  // As m r = 1 + z, log v is k ln2 - log r + log(1 + z). The two large terms are added first, so
  // that where they cancel the small logarithm meets an exact 0 and keeps its relative accuracy.
  // For v = 1 - 2^-10, k is -1, the row is 128 and z is -2^-10: -ln2 + ln2 is 0 and the series
  // remains. In another order log(1 + z) would first be rounded at the size of ln2. For v = 0.75
  // the sum is about -0.6931 + 0.4055 = -0.2877.
  return Add(Add(kLn2Times, row.minusLog), LogOnePlusNear0(z));
}

// log(1 + u), with u kept as it came for arguments near 1. Forming 1 + u drops the bits of u that
// fall below the last place of the sum, which matters where the logarithm is about as small as u
// itself. The sum is therefore used to decide the route, and handed to AccurateLog when it is far
// enough from 1. u must be above -1, so that the sum is positive.
TripleDouble AccurateLogOnePlus(TripleDouble u) {
  // With u = 2^-60 this sum is good to about 2^-148, which is 2^-88 relative to u: enough to
  // choose a branch, but too coarse for the logarithm of a number that close to 1.
  const TripleDouble v = Add(Triple(1.0), u);
  // The same fields as AccurateLog reads, taken from the head of the sum.
  const uint64_t bits = std::bit_cast<uint64_t>(v.high);
  // The row AccurateLog would use. The two calculations must stay alike, because the branch below
  // stands for the cases in which that method's row and exponent leave log(1 + z) alone with z =
  // u.
  const uint64_t index = ((bits >> 44 & 0xFF) + 1) >> 1;
  // Needed beside the index, as the row by itself does not tell how close v is to 1: u = 3 gives v
  // = 4, whose row is 0 as well, but with exponent 2 its logarithm is 2 ln2. Together the two
  // conditions select heads from 1 - 2^-9 up to, but not including, 1 + 2^-8, a range in which u
  // is small enough for the series.
  const int exponent = static_cast<int>(bits >> 52) - 1023;
  // Within 2^-9 of 1 (j = 0 above it, j = 128 below it): z = v - 1 = u.
  if ((exponent == 0 && index == 0) || (exponent == -1 && index == 128)) return LogOnePlusNear0(u);
  // Out here the logarithm is at least about 2^-9 in size, so the rounding made in forming v,
  // which shifts log v by about the same relative 2^-148, stays small beside the result. For u = 3
  // the row is 0, r is 1, z is 0 and the answer comes from k ln2 alone.
  return AccurateLog(v);
}

}  // namespace korrin::numeric
