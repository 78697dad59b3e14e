/*
 * Drives a glint emitter in fixed time steps and checks its births, motion, fading, deaths and
 * rendered picture. One helper advances an emitter by sixtieths of a second; another uses it to
 * hand back an emitter that has already been giving birth at a fixed place. The tests then read
 * the particle list, or compare it before and after further steps. Seeds are fixed, so a run
 * repeats the same glints, and limits are worked out from ages, speeds and lifetimes.
 */
#include "GlintEmitter.h"
#include "PixelProbe.h"

#include <QDir>
#include <QGuiApplication>
#include <QTest>

#include <cmath>
#include <numbers>

namespace {

constexpr double frame = 1.0 / 60;
const QPointF origin(300, 40);

void run(GlintEmitter &emitter, double seconds)
{
    // Rounded, because a quotient such as 0.35 / frame may land just under 21, and cutting it off
    // would lose a frame.
    for (int i = 0, n = int(std::lround(seconds / frame)); i < n; ++i)
        emitter.advance(frame);
}

// An emitter that has been giving birth for `seconds` at `origin`.
GlintEmitter burst(double seconds, unsigned seed = 7)
{
    GlintEmitter emitter(seed);
    emitter.setPosition(origin);
    emitter.setBirthRate(1);
    run(emitter, seconds);
    // The birth rate is still 1 in the emitter handed back; a test that needs a fixed set of
    // glints must set it to 0 before running on.
    return emitter;
}

} // namespace

class TestGlintEmitter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noBirthsAtRateZero();
    void birthRate_data();
    void birthRate();
    void bornAlongTheLineAndRising();
    void shrinkAndFade();
    void allDieWithinTheirLongestLife();
    void newScaleAppliesToNewParticles();
    void sameSeedSameGlints();
    void pictureCoversTheParticles();
};

void TestGlintEmitter::noBirthsAtRateZero()
{
    GlintEmitter emitter(1);
    emitter.setPosition(origin);
    run(emitter, 3);
    QVERIFY(emitter.isEmpty());
    QVERIFY(emitter.bounds().isEmpty());
    QVERIFY(emitter.render(2).isNull());
}

// At rate 1 seven glints are born a second, so the expected count is 7 × rate × seconds, rounded
// down: 7 × 0.5 × 2 = 7.
void TestGlintEmitter::birthRate_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("births");
    QTest::newRow("frames of a second") << 1.0 << frame << 1.0 << 7;
    QTest::newRow("half rate, two seconds") << 0.5 << frame << 2.0 << 7;
    QTest::newRow("one long step") << 1.0 << 1.0 << 1.0 << 7;
    // Each step earns 0.7 of a birth. Dropped each time, the fractions would give no glint;
    // carried over, three steps make 2.1 and so two births.
    QTest::newRow("fractions carry over") << 1.0 << 0.1 << 0.3 << 2;
}

void TestGlintEmitter::birthRate()
{
    QFETCH(double, rate);
    QFETCH(double, step);
    QFETCH(double, seconds);
    QFETCH(int, births);
    GlintEmitter emitter(3);
    emitter.setPosition(origin);
    emitter.setBirthRate(rate);
    // In doubles 0.3 / 0.1 comes out just below 3. Without rounding, the last row would run two
    // steps and earn 1.4 births, one glint too few.
    for (int i = 0, n = int(std::lround(seconds / step)); i < n; ++i)
        emitter.advance(step);
    // Nobody dies this early (the shortest life is 1.4 s).
    QCOMPARE(int(emitter.particles().size()), births);
}

void TestGlintEmitter::bornAlongTheLineAndRising()
{
    // Nine frames earn 7 × 9 / 60 = 1.05 births, while eight earn 0.93, so the glint seen here is
    // newly born and still close to the line.
    GlintEmitter emitter = burst(frame * 9);
    QVERIFY(!emitter.isEmpty());
    const double maxSpeed = 1.5 + 1;
    for (const GlintEmitter::Particle &p : emitter.particles()) {
        // A glint starts at most 3 to either side and then drifts no faster than its top speed: at
        // age 1 it lies within 5.5 of the origin's x.
        QVERIFY(p.position.x() >= origin.x() - 3 - maxSpeed * p.age);
        QVERIFY(p.position.x() <= origin.x() + 3 + maxSpeed * p.age);
        QVERIFY(p.position.y() >= origin.y() && p.position.y() <= origin.y() + maxSpeed * p.age + 1e-9);
    }

    emitter.setBirthRate(0);
    run(emitter, 1);
    QVERIFY(!emitter.isEmpty());
    for (const GlintEmitter::Particle &p : emitter.particles()) {
        QVERIFY(p.position.y() > origin.y());
        // Within 30° of straight up.
        const double direction = std::atan2(p.velocity.y(), p.velocity.x());
        QVERIFY(std::abs(direction - std::numbers::pi / 2) <= std::numbers::pi / 6 + 1e-9);
        const double speed = std::hypot(p.velocity.x(), p.velocity.y());
        QVERIFY(speed >= 0.5 - 1e-9 && speed <= 2.5 + 1e-9);
    }
}

void TestGlintEmitter::shrinkAndFade()
{
    GlintEmitter emitter = burst(1);
    emitter.setBirthRate(0);
    // A copy, since the next run changes the emitter. With births stopped and no glint near 1.4 s
    // old, both lists hold the same glints at the same indices.
    const std::vector<GlintEmitter::Particle> before = emitter.particles();
    run(emitter, 0.25);
    const std::vector<GlintEmitter::Particle> &after = emitter.particles();
    QCOMPARE(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        QVERIFY(std::abs(after[i].scale - (before[i].scale - 0.042 * 0.25)) < 1e-9);
        QVERIFY(std::abs(after[i].alpha - (before[i].alpha - 0.45 * 0.25)) < 1e-9);
        QVERIFY(after[i].alpha <= 1);
        QVERIFY(std::abs(after[i].angle - (before[i].angle + before[i].spin * 0.25)) < 1e-9);
    }
}

void TestGlintEmitter::allDieWithinTheirLongestLife()
{
    GlintEmitter emitter = burst(1);
    emitter.setBirthRate(0);
    const size_t born = emitter.particles().size();
    for (const GlintEmitter::Particle &p : emitter.particles())
        QVERIFY(p.lifetime >= 1.4 - 1e-9 && p.lifetime <= 2.6 + 1e-9);
    // The youngest life is 1.4 s and the oldest glint was born under 1 s
    // ago, so all live on 0.4 s more; none outlives 2.6 s.
    run(emitter, 0.35);
    QCOMPARE(emitter.particles().size(), born);
    // Together with the 0.35 s above this makes 2.6 s since births stopped, enough for a glint
    // born in the very last frame.
    run(emitter, 2.6 - 0.35);
    QVERIFY(emitter.isEmpty());
}

void TestGlintEmitter::newScaleAppliesToNewParticles()
{
    GlintEmitter emitter(5);
    emitter.setPosition(origin);
    emitter.setScale(0.28);
    emitter.setBirthRate(1);
    emitter.advance(1);
    QVERIFY(!emitter.isEmpty());
    for (const GlintEmitter::Particle &p : emitter.particles()) {
        // Undoes the shrinking to get the scale at birth: a glint now at 0.259 after 0.5 s at
        // -0.042 a second was born at 0.28.
        const double born = p.scale - p.scaleSpeed * p.age;
        QVERIFY(born >= 0.28 - 0.035 - 1e-9 && born <= 0.28 + 0.035 + 1e-9);
    }
}

void TestGlintEmitter::sameSeedSameGlints()
{
    const GlintEmitter a = burst(1.5, 11);
    const GlintEmitter b = burst(1.5, 11);
    const GlintEmitter c = burst(1.5, 12);
    QCOMPARE(a.particles().size(), b.particles().size());
    for (size_t i = 0; i < a.particles().size(); ++i) {
        QCOMPARE(a.particles()[i].position, b.particles()[i].position);
        QCOMPARE(a.particles()[i].angle, b.particles()[i].angle);
    }
    QVERIFY(a.particles().front().position != c.particles().front().position);
    QCOMPARE(a.render(2), b.render(2));
}

void TestGlintEmitter::pictureCoversTheParticles()
{
    GlintEmitter emitter = burst(2);
    run(emitter, 0.5);
    const QRectF bounds = emitter.bounds();
    for (const GlintEmitter::Particle &p : emitter.particles()) {
        // The unscaled cell is 36 wide, so a glint at scale 0.28 reaches 5.04 from its centre.
        const double half = 36 * p.scale / 2;
        QVERIFY(bounds.contains(QRectF(p.position.x() - half, p.position.y() - half, 2 * half, 2 * half)));
    }
    const double scale = 2;
    const QImage picture = emitter.render(scale);
    // Pictures are written only when the variable names a folder; the checks below run either way.
    if (const QString folder = qEnvironmentVariable("VELBO_PICTURES_OUT"); !folder.isEmpty()) {
        picture.save(QDir(folder).filePath(QStringLiteral("glints.png")));
        emitter.render(12).save(QDir(folder).filePath(QStringLiteral("glints-large.png")));
    }
    QCOMPARE(picture.devicePixelRatio(), scale);
    QCOMPARE(picture.width(), int(std::ceil(bounds.width() * scale)));
    QCOMPARE(picture.height(), int(std::ceil(bounds.height() * scale)));

    // Each glint large enough to have a core is lit at its centre, as
    // strongly as its alpha, in the cell's warm white.
    const PixelProbe probe(picture, scale);
    int checked = 0;
    for (const GlintEmitter::Particle &p : emitter.particles()) {
        if (p.scale < 0.08 || p.alpha < 0.2)
            continue;
        ++checked;
        const QColor c = probe.at(p.position - bounds.topLeft());
        QVERIFY2(c.alpha() >= 0.4 * 255 * p.alpha, qPrintable(PixelProbe::describe(c)));
        QVERIFY(c.red() >= c.green() && c.green() > c.blue());
    }
    // Without this, the loop would pass even if it had skipped every glint as too small or too
    // faint.
    QVERIFY(checked > 0);
    // The most opaque pixel shows the glint's own colour best; its alpha is left out of the
    // comparison.
    QColor brightest(0, 0, 0, 0);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixelColor(x, y).alpha() > brightest.alpha())
                brightest = picture.pixelColor(x, y);
    VELBO_COMPARE_COLOR(QColor(brightest.red(), brightest.green(), brightest.blue()), QColor(255, 252, 237), 3);
}

QTEST_MAIN(TestGlintEmitter)
#include "tst_glintemitter.moc"
