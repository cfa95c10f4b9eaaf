#pragma once

namespace kavren {

// The knobs of matching a print against its candidate originals. The print locator and the match
// verifier are given one set; the ranking reads its counts from the verifier that counted them, so
// a change of reading size and the thresholds that hold at that size move together.
struct MatchingParameters {
    // Pixels on an image's longer side when its local features are found (originals and the query
    // cut alike): a print's detail survives it, and a large JPEG original decodes at 1/4 or 1/8.
    int readingSide = 500;
    // Pixels on the still's longer side when the print's outline and its sharpness are looked for.
    int locatingSide = 1000;

    // ORB features kept per image: enough to cover a print's picture at the reading side.
    int features = 1500;
    // FAST threshold in grey levels, below ORB's 20: prints photographed softly still give corners.
    int cornerThreshold = 12;
    // Lowe's ratio test: the best match's distance at most this share of the second best's.
    float ratio = 0.8f;
    // Matches passing the ratio test that a homography is fitted through at the least.
    int fewestMatches = 8;
    // RANSAC's reprojection tolerance, in pixels at the reading side.
    double ransacTolerance = 4.0;
    // RANSAC's iterations and confidence: enough for the few inliers among many matches of a print.
    int ransacIterations = 2000;
    double ransacConfidence = 0.995;

    // Counts of agreeing points (RANSAC inliers at the reading side):
    // fewer than this give no alignment worth comparing pixels through;
    int aligning = 20;
    // this many make a candidate the very photo the print was made from, or a frame of its burst;
    int confirming = 40;
    // fewer than this, when the query and the candidate both had enoughFeatures ORB features, mean
    // the candidate is not the photo, however close its embedding.
    int rejecting = 12;
    int enoughFeatures = 150;
    // -1 to 1: how closely the aligned pixels must correlate for agreeing points to count; points
    // that agree through pixels that do not are chance (a repeated pattern).
    double correlating = 0.5;

    // Pixels on the longer side of the query's verification cut: twice the reading side, so that
    // reading it still shrinks it by area.
    int verificationCutSide() const { return 2 * readingSide; }
};

} // namespace kavren
