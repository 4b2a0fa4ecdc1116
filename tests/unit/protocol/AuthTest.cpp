#include "ubo/protocol/Auth.h"

#include <gtest/gtest.h>

using namespace ubo::proto;

TEST(Auth, ProofDependsOnEveryInputAndHidesThePassword) {
    Nonce s{}, c{};
    ASSERT_TRUE(makeNonce(s));
    ASSERT_TRUE(makeNonce(c));
    EXPECT_NE(s, c);
    const Proof p = loginProof("1234", s, c, "ADMIN");
    EXPECT_TRUE(proofsEqual(p, loginProof("1234", s, c, "ADMIN")));
    EXPECT_FALSE(proofsEqual(p, loginProof("1243", s, c, "ADMIN")));
    EXPECT_FALSE(proofsEqual(p, loginProof("1234", c, s, "ADMIN")));
    EXPECT_FALSE(proofsEqual(p, loginProof("1234", s, c, "ADMIM")));
    const std::string text(p.begin(), p.end());
    EXPECT_EQ(text.find("1234"), std::string::npos);
}
