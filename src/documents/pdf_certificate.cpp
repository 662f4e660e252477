/*
 * Renders a certificate to PDF in two passes of CertificateLayout: first with a null cairo
 * context, which draws nothing and returns the number of pages, then inside drawPdf with a real
 * context and that count, so each footer can print its page out of the total. run lays out the
 * blocks in a fixed order, each moving y_ down the page, and keep breaks to a new page when a
 * block would cross the bottom margin. The fonts and brand images are opened once and shared by
 * both passes.
 */
#include "core/profile.h"
#include "documents/brand_images.h"
#include "documents/certificate.h"
#include "documents/pdf_canvas.h"
#include "documents/pdf_fonts.h"
#include "documents/pdf_palette.h"
#include "documents/pdf_stream.h"
#include "documents/whatsapp_link.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace lexora::documents {

namespace {

// Page margins in points; kIndent narrows the certificate body and table by 20 points on each
// side.
constexpr double kLeft = 36;
constexpr double kTop = 32;
constexpr double kRight = 36;
constexpr double kBottom = 40;
constexpr double kIndent = 20;

// Each SVG is parsed on construction; one that fails to parse stays empty, is not drawn and gets a
// default ImageBox.
struct BrandImages {
  std::optional<SvgImage> logo = SvgImage::parse(brandImageSvg(BrandImage::Logo));
  std::optional<SvgImage> signature = SvgImage::parse(brandImageSvg(BrandImage::Signature));
  std::optional<SvgImage> stamp = SvgImage::parse(brandImageSvg(BrandImage::Stamp));
};

const SvgImage* pointer(const std::optional<SvgImage>& image) { return image ? &*image : nullptr; }

ImageBox fitted(const std::optional<SvgImage>& image, double width, double height) {
  return image ? image->fit(width, height) : ImageBox{};
}

// The certificate laid out from the top of its page down; a block that does
// not fit what is left of a page starts the next one. Without drawing, it
// only measures, so the footers carry the true page count.
class CertificateLayout {
 public:
  // pageCount is 0 in the measuring pass and the first pass's result in the drawing pass.
  CertificateLayout(cairo_t* cairo, PdfFonts& fonts, const Certificate& certificate, const BrandImages& images,
                    int pageCount)
      : cairo_(cairo),
        layout_(fonts),
        canvas_(cairo, layout_),
        certificate_(certificate),
        images_(images),
        geometry_(pageGeometry(certificate.orientation)),
        pageCount_(pageCount),
        y_(kTop) {}

  // The last page's footer is written here; earlier pages get theirs in keep. The returned page
  // number is the page count.
  int run() {
    stripe();
    header();
    doubleRule();
    heading();
    table();
    signature();
    footer();
    canvas_.flush();
    return page_;
  }

 private:
  double left() const { return kLeft; }
  double width() const { return geometry_.widthPt - kLeft - kRight; }
  double right() const { return left() + width(); }
  double bottom() const { return geometry_.heightPt - kBottom; }
  bool drawing() const { return canvas_.drawing(); }

  // Lines of `text` from `top` in [x, x + boxWidth); returns their height.
  double text(std::string_view content, const TextStyle& style, double x, double boxWidth, double top,
              TextAlign align, bool draw) {
    // One span covers the whole content, so the text has one style.
    const StyleSpan span{content.size(), style};
    const std::vector<TextLine>& lines = layout_.wrap(content, style, boxWidth);
    const double lineHeight = layout_.lineHeight(style);
    // Lines are drawn only when asked and when drawing, but the height is always returned, so the
    // same call measures.
    for (std::size_t i = 0; draw && drawing() && i < lines.size(); ++i) {
      canvas_.textLine(content, {&span, 1}, lines[i], x, boxWidth, top + lineHeight * static_cast<double>(i), align);
    }
    return lineHeight * static_cast<double>(lines.size());
  }

  void keep(double height) {
    // A block at the top of a page never moves, so a block taller than a page overflows rather
    // than breaking pages forever.
    if (y_ + height <= bottom() || y_ <= kTop) return;
    footer();
    canvas_.flush();
    // page_ advances in both passes so the measured count matches the drawn pages.
    if (cairo_) cairo_show_page(cairo_);
    ++page_;
    y_ = kTop;
  }

  void stripe() {
    // 74% of the width is blue and the rest gold; for a width of 523 the blue part is 387 and the
    // gold 136.
    const double blue = std::round(0.74 * width());
    canvas_.fillRect(left(), y_, blue, 8, kBlue);
    canvas_.fillRect(left() + blue, y_, width() - blue, 8, kGold);
    y_ += 8 + 14;
  }

  void header() {
    constexpr double kCentre = 130;
    // The centre column is 130 points; the side columns share what is left equally.
    const double side = (width() - kCentre) / 2;
    const TextStyle brand{.font = FontStyle::Bold, .size = 16, .color = kBlue};
    const TextStyle slogan{.font = FontStyle::Italic, .size = 8.5, .color = kMuted};
    const TextStyle contact{.size = 8.5, .color = kSlate};
    const TextStyle reference{.font = FontStyle::Bold, .size = 9};
    const std::string whatsapp = "WhatsApp officiel : " + supportNumberForDisplay();
    const std::string referenceLine = "Réf. : " + certificate_.reference;
    const std::string passed = "Réussite : " + certificate_.dateReussite;
    const std::string issued = "Délivré le : " + certificate_.dateDelivrance;
    const ImageBox logo = fitted(images_.logo, 120, 60);

    const auto leftColumn = [&](bool draw) {
      double y = y_;
      y += text(core::makerBrand, brand, left(), side, y, TextAlign::Left, draw);
      y += text(core::makerSlogan, slogan, left(), side, y, TextAlign::Left, draw);
      y += 3;
      y += text(whatsapp, contact, left(), side, y, TextAlign::Left, draw);
      return y - y_;
    };
    const auto rightColumn = [&](bool draw) {
      const double x = right() - side;
      double y = y_;
      y += text(referenceLine, reference, x, side, y, TextAlign::Right, draw);
      y += text(passed, contact, x, side, y, TextAlign::Right, draw);
      y += text(issued, contact, x, side, y, TextAlign::Right, draw);
      return y - y_;
    };
    // The header's height is the tallest of the two columns and the logo, measured before anything
    // is drawn.
    const double height = std::max({leftColumn(false), rightColumn(false), logo.height});
    if (drawing()) {
      leftColumn(true);
      rightColumn(true);
      // The logo is centred horizontally in the centre column.
      canvas_.svg(pointer(images_.logo), left() + side + (kCentre - logo.width) / 2, y_, logo.width, logo.height);
    }
    y_ += height + 12;
  }

  void doubleRule() {
    // A 1.8 point blue rule centred at 0.9, a 3 point gap, then a 0.9 point gold rule centred half
    // its width below; y_ moves past both and 20 points of space.
    canvas_.line(left(), y_ + 0.9, right(), y_ + 0.9, 1.8, kBlue);
    canvas_.line(left(), y_ + 1.8 + 3 + 0.45, right(), y_ + 1.8 + 3 + 0.45, 0.9, kGold);
    y_ += 1.8 + 3 + 0.9 + 20;
  }

  void heading() {
    const TextStyle title{.font = FontStyle::Bold, .size = 17, .color = kBlue};
    const TextStyle awarded{.size = 11, .color = kGrey};
    const TextStyle learner{.font = FontStyle::Bold, .size = 20};
    // Line height 1.5 times the size, whatever the face's own spacing.
    const TextStyle body{.size = 11.5, .lineSpacing = 1.5 / layout_.fonts().lineHeight()};
    const std::string heading = certificateTitle(certificate_.kind);
    const std::string content = certificateBody(certificate_, CertificateRendition::Pdf);
    const auto block = [&](bool draw) {
      double y = y_;
      y += text(heading, title, left(), width(), y, TextAlign::Center, draw) + 10;
      y += text("Décerné à", awarded, left(), width(), y, TextAlign::Center, draw) + 4;
      y += text(certificate_.apprenant, learner, left(), width(), y, TextAlign::Center, draw) + 14;
      y += text(content, body, left() + kIndent, width() - 2 * kIndent, y, TextAlign::Center, draw);
      return y - y_;
    };
    // The heading block is measured, moved to a new page if it does not fit, drawn at the
    // resulting y_, and measured again to advance.
    keep(block(false));
    block(true);
    y_ += block(false) + 18;
  }

  void table() {
    constexpr double kPadX = 8;
    constexpr double kPadY = 6;
    const TextStyle label{.font = FontStyle::Bold, .size = 10};
    const TextStyle value{.size = 10};
    const double x = left() + kIndent;
    const double tableWidth = width() - 2 * kIndent;
    const double column = tableWidth / 2;
    const double inner = column - 2 * kPadX;
    // Each row puts the label in the left half and the value in the right; its height is the
    // taller wrapped text plus padding, measured at x 0 since only the height matters, and each
    // row is kept whole on its page.
    for (const auto& [name, content] : certificateTable(certificate_)) {
      const double height = std::max(text(name, label, 0, inner, 0, TextAlign::Left, false),
                                     text(content, value, 0, inner, 0, TextAlign::Left, false)) +
                            2 * kPadY;
      keep(height);
      canvas_.fillRect(x, y_, column, height, kLightFill);
      text(name, label, x + kPadX, inner, y_ + kPadY, TextAlign::Left, true);
      text(content, value, x + column + kPadX, inner, y_ + kPadY, TextAlign::Left, true);
      canvas_.strokeRect(x, y_, column, height, 0.75, kTableRule);
      canvas_.strokeRect(x + column, y_, column, height, 0.75, kTableRule);
      y_ += height;
    }
    y_ += 20;
  }

  void signature() {
    constexpr double kColumn = 270;
    const double x = right() - kColumn;
    const TextStyle place{.size = 9, .color = kMuted};
    const TextStyle forMaker{.font = FontStyle::Bold, .size = 8.5, .color = kBlue};
    const TextStyle title{.font = FontStyle::Bold, .size = 12};
    const TextStyle name{.font = FontStyle::Bold, .size = 11.5, .color = kBlue};
    const ImageBox signatureBox = fitted(images_.signature, 118, 76);
    const ImageBox stampBox = fitted(images_.stamp, 94, 94);
    const double imagesHeight = std::max(signatureBox.height, stampBox.height);
    const CertificateSignature lines = certificateSignature(certificate_);

    const auto block = [&](double top, bool draw) {
      double y = top;
      y += text(lines.place, place, x, kColumn, y, TextAlign::Center, draw) + 4;
      y += text(lines.forMaker, forMaker, x, kColumn, y, TextAlign::Center, draw) + 2;
      y += text(lines.title, title, x, kColumn, y, TextAlign::Center, draw) + 8;
      if (draw) {
        // Signature and stamp sit side by side 10 points apart, centred in the column and each
        // centred vertically on the taller image.
        const double rowWidth = signatureBox.width + 10 + stampBox.width;
        const double imageX = x + (kColumn - rowWidth) / 2;
        canvas_.svg(pointer(images_.signature), imageX, y + (imagesHeight - signatureBox.height) / 2,
                    signatureBox.width, signatureBox.height);
        canvas_.svg(pointer(images_.stamp), imageX + signatureBox.width + 10, y + (imagesHeight - stampBox.height) / 2,
                    stampBox.width, stampBox.height);
      }
      y += imagesHeight + 8;
      // The gold rule runs from 20 to 250 points into the 270 point column.
      if (draw) canvas_.line(x + 20, y + 0.6, x + 250, y + 0.6, 1.2, kGold);
      y += 1.2 + 6;
      y += text(lines.name, name, x, kColumn, y, TextAlign::Center, draw);
      return y - top;
    };
    const double height = block(y_, false);
    keep(height);
    // The block is drawn at y_ as it stands after keep, which may be the top of a new page.
    if (drawing()) block(y_, true);
    y_ += height;
  }

  void footer() {
    const TextStyle style{.size = 7.5, .color = kGrey};
    // The footer sits 14 points above the page's bottom edge whatever y_ is, spanning the page
    // width less 36 points each side.
    const double top = geometry_.heightPt - 14 - layout_.lineHeight(style);
    const double footerWidth = geometry_.widthPt - 72;
    const std::string leftText = "TALMOR — " + std::string(core::makerSlogan) + " · " +
                                 supportNumberForDisplay();
    // The total is never shown below the current page, as in the measuring pass where pageCount_
    // is 0.
    const std::string rightText = "Réf. " + certificate_.reference + " · Page " + std::to_string(page_) + " sur " +
                                  std::to_string(std::max(pageCount_, page_));
    // Both texts share one box, one aligned left and one right.
    text(leftText, style, 36, footerWidth, top, TextAlign::Left, true);
    text(rightText, style, 36, footerWidth, top, TextAlign::Right, true);
  }

  cairo_t* cairo_;
  TextLayout layout_;
  PdfCanvas canvas_;
  const Certificate& certificate_;
  const BrandImages& images_;
  const PageGeometry& geometry_;
  int pageCount_;
  int page_ = 1;
  double y_;
};

}  // namespace

Result<std::string> renderCertificatePdf(const Certificate& certificate) {
  Result<PdfFonts> fonts = PdfFonts::open();
  // Without fonts nothing is rendered and the failure is returned.
  if (!fonts) return fonts.failure();
  const BrandImages images;
  // The measuring pass: with no context it only counts the pages.
  const int pageCount = CertificateLayout(nullptr, fonts.value(), certificate, images, 0).run();
  return drawPdf(pageGeometry(certificate.orientation),
                 {.title = certificateTitle(certificate.kind), .day = certificate.dateDelivrance},
                 [&](cairo_t* cairo) { CertificateLayout(cairo, fonts.value(), certificate, images, pageCount).run(); });
}

}  // namespace lexora::documents
